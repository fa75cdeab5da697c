/*
 * Feeds the client bytes as a server would send them and checks the messages, the status and what
 * happened to the working copy. answer() queues the bytes, handles them all, then runs the
 * deferred programs and the pruning, and returns the result as an Outcome. Tests then read single
 * files, or compare a snapshot() from before with one from after. `scope` lives as long as the
 * test, so pruning and allowed paths hold for later calls, while the connection and the Responses
 * are new in each call.
 */
#include "client/responses.h"

#include <unistd.h>

#include <filesystem>

#include "base/messages.h"
#include "base/settings.h"
#include "client/gzip_image.h"
#include "platform/filesystem.h"
#include "platform/users.h"
#include "support/peer.h"

namespace zeb {
namespace {

using namespace std::string_literals;
using Files = std::map<std::string, std::string>;

const std::string text = "one\ntwo\nthree\n";
const std::string patched = "one\n2\nthree\n";
// Turns `text` into `patched`; the patch tests rely on the three fitting together.
const std::string unified = "--- file\n+++ file\n@@ -1,3 +1,3 @@\n one\n-two\n+2\n three\n";

// `fields` is what follows the name in the entry line: revision, timestamp, options and tag. With
// the default, `Checked-in` and `file` give the lines `Checked-in ./`, `/repo/proj/file` and
// `/file/1.2///`.
std::string entry_response(const std::string& kind, const std::string& file,
                           const std::string& fields = "1.2///") {
  return concat(kind, " ./\n/repo/proj/", file, "\n/", file, "/", fields, "\n");
}

/// A working copy with `file` and `sub/inner`, and responses that come from memory.
class ResponsesTest : public ScratchTest {
 protected:
  ResponsesTest() {
    // Must come first, because the next line reads root().
    set_root(*parse_zebroot(":pserver:me@host:/repo"));
    make_working_copy(root().original, {{"file", text}, {"sub/inner", "inner\n"}});
  }

  /// An `ok` follows the bytes.
  Outcome answer(const std::string& bytes) {
    Buffer from_server;
    from_server.buf_output(bytes + "ok\n");
    Connection connection(Buffer(), std::move(from_server));
    Responses responses(connection, scope);
    Outcome outcome = capture([&] {
      const int status = responses.get_server_responses();
      responses.admin.do_deferred_progs();
      scope.pruning.process_prune_candidates();
      // Thrown only after the deferred work, so that a command that failed for one file still
      // finishes that work. capture() turns it into the status of the outcome.
      if (status != 0) throw FatalError{};
    });
    // Copied here because `responses` ends with this function. It is set after a failure too.
    unpatched = responses.files.failed_patches();
    return outcome;
  }

  /// Everything in the scratch directory, with its permissions and a file's time and contents.
  Files snapshot() const {
    // Keyed by path, so a file that is made or removed shows up as well as one that is changed.
    Files all;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(scratch())) {
      const std::string path = entry.path();
      // A link may lead nowhere, and then it has no permissions or time to read.
      if (entry.is_symlink()) continue;
      all[path] = std::to_string(permissions(path));
      if (entry.is_regular_file()) all[path] += *time_stamp(path) + read(path);
    }
    return all;
  }

  /// With the changes that are still in the log.
  static std::string entries_of(const std::string& directory) {
    // Paths are relative to `directory` until the function returns. Opening the entries merges the
    // log into ZEB/Entries, so this must happen before the read; tests that want the file as it
    // stands read it directly.
    const saved_dir outer(directory);
    Entries::Entries_Open();
    return read("ZEB/Entries");
  }

  static void link(const char* target, const char* name) { ASSERT_EQ(::symlink(target, name), 0); }

  Scope scope{.toplevel_repos = "/repo/proj"};
  Arguments unpatched;
};

TEST_F(ResponsesTest, TextReachesTheUser) {
  // Between `+updated` and `-updated` a name is held back, and text and newlines are not printed.
  // A held name comes out as a `U` line when the next name arrives or the answer ends, which is
  // why `c` stands before `U b`. An `error` needs a blank after its code, even an empty one:
  // `ENOENT` with the blank fails silently, without it the data is invalid. Bad dates and wrappers
  // are reported but leave the status at 0.
  const std::vector<std::pair<std::string, Outcome>> cases = {
      {"M one\nM\nE two\nF\n", {0, "one\n\n", "two\n"}},
      {"Mbinary\n4\na\0\nb"s, {0, "a\0\nb"s}},
      {"MT text a b\nMT bare\nMT +other\nMT newline\n", {0, "a b\n"}},
      {"MT +updated\nMT text U \nMT fname a\nMT fname b\nMT newline\nMT -updated\nMT text c\n",
       {0, "U a\ncU b\n"}},
      {"Moderate x\n",
       {0, "", "zeb: warning: unrecognized response `Moderate x' from zeb server\n"}},
      {"error  it failed\n", {1, "", "it failed\n"}},
      {"error ENOENT \n", {1}},
      {"error ENOENT\n", {1, "", "zeb: invalid data from zeb server\n"}},
      {"Mod-time never\n", {0, "", "zeb: protocol error: cannot parse date never\n"}},
      {"Wrapper-rcsOption *.a -k 'b\n",
       {0, "", "zeb: protocol error: ignoring invalid wrappers *.a -k 'b\n"}},
      {"Wrapper-rcsOption *.a -k 'b@'\n",
       {0, "", "zeb: protocol error: ignoring invalid wrappers *.a -k 'b@'\n"}},
  };
  for (const auto& [bytes, outcome] : cases) EXPECT_EQ(answer(bytes), outcome) << bytes;
}

TEST_F(ResponsesTest, EntriesRecordWhatBecameOfTheFile) {
  const std::string stamp = "Sun Sep  9 01:46:40 2001";
  // Applies to the file that follows, so it has to precede the response.
  const std::string dated = "Mod-time 9 Sep 2001 01:46:40 -0000\n";
  const std::string contents = "u=rw\n" + counted(text);
  // `Checked-in` records the time of the working file. Revision 0, for an added file, and a
  // leading minus, for a removed one, get a dummy instead. `Merged` records that the file is the
  // result of a merge; when the timestamp field arrives as `+=`, the time of the file is added
  // after a plus sign.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {entry_response("Checked-in", "file", "1.2//-kb"), "1.2/" + stamp + "/-kb/"},
      {entry_response("Checked-in", "file", "0///Ta/b"), "0/dummy timestamp//Ta/b"},
      {entry_response("Checked-in", "file", "-1.1///D97.1.2"), "-1.1/dummy timestamp//D97.1.2"},
      {entry_response("New-entry", "file"), "1.2/dummy timestamp from new-entry//"},
      {dated + entry_response("Merged", "file") + contents, "1.2/Result of merge//"},
      {dated + entry_response("Merged", "file", "1.3/+=//") + contents,
       "1.3/Result of merge+" + stamp + "//"},
  };
  for (const auto& [bytes, fields] : cases) {
    EXPECT_EQ(answer(bytes), Outcome{});
    EXPECT_THAT(read("ZEB/Entries"), HasSubstr("/file/" + fields + "\n")) << bytes;
  }
}

TEST_F(ResponsesTest, ModesAreTheRealBitsLessTheUmask) {
  write("ZEB/Base/file", text);
  // `tool` asks for 0774, and a umask of 022 leaves 0754. The second Mode belongs to the
  // `Checked-in` behind it and changes a file whose contents are not sent.
  answer(entry_response("Updated", "tool") + "u=rwx,g=rwx,o=r\n0\nMode u=r,g=,o=\n" +
         entry_response("Checked-in", "file"));
  EXPECT_EQ(permissions("tool"), 0754);
  EXPECT_EQ(permissions("file"), 0400);
  // The copy in ZEB/Base goes once the file is checked in.
  EXPECT_FALSE(exists("ZEB/Base/file"));
}

TEST_F(ResponsesTest, MissingDirectoriesAreMadeAndEmptiedOnesPruned) {
  scope.pruning.enable();
  // Expected twice, for `a` and for `a/b`, which no response announced. `a/b/c` is named by the
  // response itself.
  const std::string warning = "zeb: warning: server is not creating directories one at a time\n";
  EXPECT_EQ(answer(file_response("Created", "a/b/c/new", "1.1", text) +
                   "Removed sub/\n/repo/proj/sub/inner\nRemove-entry ./\n/repo/proj/file\n"),
            (Outcome{.err = warning + warning}));
  EXPECT_EQ(read("a/b/ZEB/Repository"), "/repo/proj/a/b\n");
  EXPECT_EQ(entries_of("a/b"), "D/c////\n");
  EXPECT_EQ(read("a/b/c/ZEB/Entries"), "/new/1.1/Tue Jan  1 00:00:00 2002//\nD\n");
  // The entries of `file` and of the pruned `sub` are both gone. `Remove-entry` leaves the file
  // itself on disk, while `Removed` deletes it, which empties `sub`.
  EXPECT_EQ(entries_of("."), "D/a////\n");
  EXPECT_TRUE(exists("file"));
  EXPECT_FALSE(exists("sub"));
}

TEST_F(ResponsesTest, AdministrativeFilesAreWrittenAndRemoved) {
  const std::string sub = " sub/\n/repo/proj/sub/\n";
  // The two program responses give just a directory and the program; the others also give the
  // repository path on a line of its own.
  EXPECT_EQ(answer("Set-checkin-prog sub\nin\nSet-update-prog .\nup\nSet-sticky" + sub + "Trel\n" +
                   "Set-static-directory" + sub + "Template" + sub + counted("Bug:\n")),
            Outcome{});
  const Files written = {{"sub/ZEB/Checkin.prog", "in\n"},
                         {"ZEB/Update.prog", "up\n"},
                         {"sub/ZEB/Tag", "Trel\n"},
                         {"sub/ZEB/Entries.Static", ""},
                         {"sub/ZEB/Template", "Bug:\n"}};
  for (const auto& [path, bytes] : written) EXPECT_EQ(read(path), bytes);

  const std::string clear = "Clear-sticky" + sub + "Clear-static-directory" + sub;
  // The second round finds nothing left to clear, and that is no error.
  EXPECT_EQ(answer(clear + clear), Outcome{});
  EXPECT_FALSE(exists("sub/ZEB/Tag") || exists("sub/ZEB/Entries.Static"));

  scope.toplevel_repos = "/repo";
  // A sticky tag for the top of the repository itself is not stored. Its line must still be
  // consumed, or `Trel` would be taken for the next response.
  EXPECT_EQ(answer("Set-sticky .\n/repo/\nTrel\nM next\n"), (Outcome{.out = "next\n"}));
  EXPECT_FALSE(exists("ZEB/Tag"));
}

TEST_F(ResponsesTest, ConfirmedNotificationsAreDroppedInTurn) {
  write("ZEB/Notify", "Efile\tfirst\nUfile\tsecond\n");
  // Takes the first line from the queue; the second line stays until it is confirmed in its turn.
  EXPECT_EQ(answer("Notified ./\n/repo/proj/file\n"), Outcome{});
  EXPECT_EQ(read("ZEB/Notify"), "Ufile\tsecond\n");
  EXPECT_EQ(answer("Notified ./\n/repo/proj/other\n").err,
            "zeb: protocol error: notified other, expected file\n");
  // The name did not match, yet the line was dropped, and a Notify file without lines is removed.
  EXPECT_FALSE(exists("ZEB/Notify"));
}

TEST_F(ResponsesTest, AFileThatCannotBeWrittenFailsTheCommandAndSparesTheNext) {
  // A link that leads nowhere still occupies its name, so a new file must not be created there.
  link("nowhere", "dangling");
  make_directory("locked");
  // Has to be written before the chmod takes away the right to create anything in `locked`.
  write("locked/ZEB/Entries", "");
  ASSERT_EQ(::chmod("locked", 0555), 0);
  // The name is held until the fate of the file is known: a file in the way makes it a `C` line,
  // and one that cannot be written prints nothing.
  const std::string named = "MT +updated\nMT fname file\nMT -updated\n";
  std::vector<std::pair<std::string, Outcome>> cases = {
      {named + file_response("Created", "./file", "1.2", "x"),
       {1, "C file\n", "zeb: move away ./file; it is in the way\n"}},
      {file_response("Created", "./dangling", "1.2", "x"),
       {1, "", "zeb: move away ./dangling; it is in the way\n"}},
  };
  // Nothing but a directory that cannot be written keeps a new file from being made beside another.
  if (::access("locked", W_OK) != 0) {
    // Skipped for a user whom permission bits do not stop, such as root.
    cases.push_back({named + file_response("Updated", "locked/blocked", "1.2", "x"),
                     {1, "", "zeb: cannot write locked/blocked: Permission denied\n"}});
  }
  for (const auto& [bytes, outcome] : cases) {
    // The checksum belongs to the refused file and has to be used up with it, or it would be
    // compared with `next` and fail there. The contents of the refused file must likewise be read
    // past, or they would be taken for a response.
    EXPECT_EQ(answer(checksum_of("x") + bytes + file_response("Updated", "./next", "1.1", bytes)),
              outcome);
    EXPECT_EQ(read("next"), bytes);
  }
  EXPECT_EQ(read("file"), text);
  ::chmod("locked", 0755);
}

TEST_F(ResponsesTest, PatchesAreAppliedAndSpareTheUsersOwnFiles) {
  const std::string context =
      "*** file\n--- file\n***************\n*** 1,3 ****\n  one\n! two\n  three\n"
      "--- 1,3 ----\n  one\n! 2\n  three\n";
  const std::string index = "Index: " + std::string(10000, 'i') + "\n";
  // Names that a patch program or the client might pick for backups, rejects and temporary files.
  // The user's files of these names must survive.
  const Arguments own = {"file~", "file.rej", ".new.file", ".#new." + process_name()};
  for (const std::string& name : own) write(name, name);
  for (const std::string& bytes :
       {file_response("Patched", "./file", "1.2", unified),
        file_response("Patched", "./file", "1.2", context),
        file_response("Patched", "./file", "1.2", index + unified),
        file_response("Rcs-diff", "./file", "1.2", "d2 1\na2 1\n2\n"),
        replace_all(file_response("Patched", "./file", "1.2", ""), "\n0\n",
                    "\nz" + counted(gzip_image(unified, 1, "")))}) {
    // Read-only, since a patch must work on a file that the user cannot write to.
    write("file", text, 0444);
    EXPECT_EQ(answer(checksum_of(patched) + bytes), Outcome{}) << bytes;
    EXPECT_EQ(read("file"), patched);
  }

  // Lines that are longer than any part of the patch that is looked at once.
  const std::string line(100000, 'o');
  write("file", line + "\ntwo\n" + line + "\n");
  const std::string across = concat("@@ -1,3 +1,3 @@\n ", line, "\n-two\n+2\n ", line, "\n");
  EXPECT_EQ(answer(file_response("Patched", "./file", "1.2", across)), Outcome{});
  EXPECT_EQ(read("file"), line + "\n2\n" + line + "\n");
  for (const std::string& name : own) EXPECT_EQ(read(name), name);
  for (const std::string& name : own) unlink_file(name);
}

TEST_F(ResponsesTest, AFailedPatchChangesNothingAndAsksForTheWholeFile) {
  const std::string mismatch = "checksum failure after patch to ./file; will refetch\n";
  const std::string renaming = "diff --git a/file b/other\nrename from file\nrename to other\n";
  const std::string unfit = "could not patch file; will refetch\n";
  const std::vector<std::pair<std::string, std::string>> cases = {
      {file_response("Patched", "./file", "1.2", replace_all(unified, "two", "2nd")), unfit},
      {file_response("Patched", "./file", "1.2", renaming), unfit},
      {file_response("Rcs-diff", "./file", "1.2", "d4 1\n"), "invalid change text in ./file\n"},
      {checksum_of("x") + file_response("Patched", "./file", "1.2", unified), mismatch},
      {checksum_of("x") + file_response("Rcs-diff", "./file", "1.2", "d1 1\n"), mismatch},
  };
  write("file~", "backup");
  write("file.rej", "rejects");
  const Files before = snapshot();
  for (const auto& [bytes, message] : cases) {
    // The failed patch must use up the first Mode without applying it: were it still pending, the
    // second would be a duplicate, which is fatal.
    const Outcome outcome = answer("Mode u=r\n" + bytes + "Mode u=r\n");
    EXPECT_EQ(outcome.status, 0);
    EXPECT_THAT(outcome.err, EndsWith(message));
    EXPECT_THAT(unpatched, ElementsAre("./file"));
    EXPECT_EQ(snapshot(), before) << bytes;
  }
}

TEST_F(ResponsesTest, NamesOfAnyLengthArePatchedOrListedForARefetch) {
  // 255 bytes is the usual limit for a file name, so nothing can be appended to this one. The
  // other, at 251, has room for just four more, as in `.rej`.
  const std::string fits(255, 'f');
  const std::string unfit(251, 'u');
  for (const std::string& name : {fits, unfit}) write(name, text);
  const Outcome outcome =
      answer(file_response("Patched", "./" + fits, "1.2", unified) +
             file_response("Patched", "./" + unfit, "1.2", replace_all(unified, "two", "2nd")) +
             "M next\n");
  EXPECT_EQ(outcome.status, 0);
  EXPECT_THAT(outcome.out, EndsWith("next\n"));
  EXPECT_THAT(outcome.err, EndsWith("zeb: could not patch " + unfit + "; will refetch\n"));
  EXPECT_EQ(read(fits) + read(unfit), patched + text);
  EXPECT_THAT(unpatched, ElementsAre("./" + unfit));
}

TEST_F(ResponsesTest, OnlyTheHunksOfOneFileReachThePatchProgram) {
  // Stands in for the real program, as its directory is put first in PATH below. If it is ever
  // started, it leaves the file `ran`.
  write_script(home("patch"), "touch \"$HOME/ran\"");
  const std::string path = environment("PATH").value_or("");
  ::setenv("PATH", concat(home(""), ":", path).c_str(), 1);
  const std::string context = "***************\n*** 1 ****\n- one\n";
  // Ed scripts and normal diffs, alone or around a good hunk, a second file, a `Prereq:` line, and
  // hunks that do not keep to their own counts. `@@ -1 +1 @@` announces one old line, for example,
  // but two follow.
  for (const std::string& patch :
       {"2c\n2\n.\n"s, "2c2\n< two\n---\n> 2\n"s, "1d\n" + unified, unified + "1d\n",
        unified + " 1c\n .\n", unified + unified, "Prereq: one\n" + unified,
        "@@ -1,2 +1,2 @@\n one\n\\ early\n 1d\n"s, "@@ -1 +1 @@\n-one\n-two\n+1\n"s,
        context + "--- 0 ----\n  1d\n", context + "--- 1 ----\n  one\n  1d\n",
        context + "--- 1,4000000000 ----\n"}) {
    EXPECT_EQ(answer(file_response("Patched", "./file", "1.2", patch)),
              (Outcome{.err = "zeb: could not patch file; will refetch\n"}));
    EXPECT_THAT(unpatched, ElementsAre("./file"));
    EXPECT_FALSE(exists(home("ran"))) << patch;
  }
  ::setenv("PATH", path.c_str(), 1);
}

TEST_F(ResponsesTest, MalformedResponsesAreFatalAndChangeNothing) {
  const std::string updated = entry_response("Updated", "file") + "u=rw\n";
  // It announces more than comes: what follows is taken for its trailer, and the stream ends first.
  std::string unfinished_image = gzip_image("x", 6, "x");
  // Cuts off the trailer, 4 bytes of CRC and 4 of length. The `ok` line that answer() adds
  // supplies only 3 of the 8.
  unfinished_image.resize(unfinished_image.size() - 8);
  // 18446744073709551616 is 2 to the power of 64, one more than a 64-bit size can hold, and is
  // refused at once. The number below it fits and fails only when the bytes run out. The bad
  // checksum has the right 32 characters, but `g` is no hexadecimal digit. An entry line must also
  // name the same file as the path above it.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {checksum_of("y") + updated + counted("x"), "checksum failure on ./file"},
      {checksum_of("x") + checksum_of("x"), "Checksum received before last one was used"},
      {"Checksum " + std::string(31, 'a') + "g\n", "Invalid Checksum response"},
      {"Mode u=r\nMode u=r\n", "protocol error: duplicate Mode"},
      {updated + "-1\n", "invalid size `-1'"},
      {updated + "12x\n", "invalid size `12x'"},
      {updated + "z\n", "invalid size `z'"},
      {updated + "18446744073709551616\n", "invalid size"},
      {updated + "18446744073709551615\n", "end of file from server"},
      {updated + "z999999999999999\n" + unfinished_image, "end of file from server"},
      {updated + "z" + counted("\x1f\x8b\x08\x08......name"), "is truncated"},
      {"Mbinary\nmany\n", "invalid size `many'"},
      {"Template ./\n/repo/proj/\nz5\n", "compressed files not supported for that operation"},
      {entry_response("Rcs-diff", "file") + "u=rw\nz1\nx", "gzip invalid with RCS change text"},
      {file_response("Patched", "./absent", "1.2", ""), "original file ./absent does not exist"},
      {entry_response("Checked-in", "file", "1.2/"), "bad entries line `/file/1.2/'"},
      {entry_response("Checked-in", "file", "1.2///T\0"s), "bad entries line"},
      {"Checked-in ./\n/repo/proj/file\n/../../x/1.2///\n", "bad entries line"},
      {"Checked-in ./\n/repo/proj/file\nD/file/1.2///\n", "bad entries line"},
  };
  // A user's own files, under names that a received file might be written to.
  const Arguments own = {".new.file", ".#new." + process_name()};
  for (const std::string& name : own) write(name, name);
  const Files before = snapshot();
  for (const auto& [bytes, message] : cases) {
    const Outcome outcome = answer(bytes);
    EXPECT_EQ(outcome.status, 1) << bytes;
    EXPECT_THAT(outcome.err, HasSubstr(message));
    // As each case leaves everything as it was, one snapshot serves them all.
    EXPECT_EQ(snapshot(), before) << bytes;
  }
  for (const std::string& name : own) unlink_file(name);
}

TEST_F(ResponsesTest, NoResponseReachesOutOfBoundsOrIntoTheAdministration) {
  // This directory is still inside scratch(), so snapshot() notices changes to it.
  write("../outside/file", "precious");
  write("../outside/ZEB/Entries", "");
  // Gives `Notified` a line that it could drop if it got this far.
  write("../outside/ZEB/Notify", "Efile\t\n");
  link("../outside", "out");
  link("ZEB", "admin");
  link("../unmade", "dangling");
  link("../outside/file", "secret");
  // Near misses: `../out` is the beginning of `../outside` but a different name, a named child
  // does not open its parent, and the administrative directory stays closed even when it is named.
  scope.guard.allow("../out");
  scope.guard.allow("../outside/named");
  scope.guard.allow("ZEB");

  std::vector<std::string> hostile;
  for (const std::string& directory :
       {"../"s, "../outside/"s, "sub/../../outside/"s, "../out/../outside/"s, "new/../../"s,
        scratch() + "/outside/", "/"s, "out/"s, "out/new/"s, "dangling/"s, "ZEB/"s, "new/zEb/x/"s,
        "admin/"s, "..\0/"s}) {
    // The responses stop after this line, with no entry, mode or contents, so they have to be
    // refused for their path alone.
    const std::string start = " " + directory + "\n/repo/proj/file\n";
    for (const char* kind :
         {"Updated", "Checked-in", "Removed", "Copy-file", "Set-sticky", "Clear-static-directory",
          "Template", "Notified", "Set-update-prog", "Set-checkin-prog", "Module-expansion"}) {
      hostile.push_back(kind + start);
    }
  }
  // Here the directory is fine and the last component is not. ZEB is recognized in any case, and a
  // zero byte does not end the name.
  for (const std::string& name : {".."s, "."s, ""s, "ZEB"s, "Zeb"s, "file\0"s, "../../x"s}) {
    hostile.push_back("Removed ./\n/repo/proj/" + name + "\n");
    hostile.push_back("Copy-file ./\n/repo/proj/file\n" + name + "\n");
  }
  // `secret` is a link to a file outside, so neither copying to it or from it nor setting its mode
  // may follow it.
  hostile.insert(
      hostile.end(),
      {"Copy-file ./\n/repo/proj/file\nfile\n", "Copy-file ./\n/repo/proj/file\nsecret\n",
       "Copy-file ./\n/repo/proj/secret\ncopy\n", "Module-expansion secret\n",
       "Mode u=rwx\n" + entry_response("New-entry", "secret"),
       file_response("Rcs-diff", "./secret", "1.2", "")});

  const Files before = snapshot();
  for (const std::string& bytes : hostile) {
    const Outcome outcome = answer(bytes);
    EXPECT_EQ(outcome.status, 1) << bytes;
    EXPECT_THAT(outcome.err, ::testing::ContainsRegex("may not touch|for its own uses")) << bytes;
    // Stops at the first change, because the comparisons after it would all fail too.
    ASSERT_EQ(snapshot(), before) << bytes;
  }
}

TEST_F(ResponsesTest, WhatTheUserNamedIsWithinBoundsButNotItsNeighbours) {
  // From here `../file` is out of bounds unless it is allowed by name.
  cd("sub");
  link("../../home", "linked");
  for (const std::string& path : {"../file"s, scratch() + "/repo/new", "linked/"s}) {
    scope.guard.allow(path);
  }
  // Only `../file` was named, but a copy of it called `.#file.1.1` may be made beside it. The same
  // copy under the name `neighbour` is refused below.
  EXPECT_EQ(answer("Copy-file ../\n/repo/proj/file\n.#file.1.1\n" +
                   file_response("Merged", "../file", "1.2", "merged") +
                   file_response("Created", scratch() + "/repo/new/a", "1.1", "a") +
                   file_response("Created", "linked/b", "1.1", "b")),
            Outcome{});
  EXPECT_EQ(read("../.#file.1.1") + read("../file") + read(repo("new/a")) + read(home("b")),
            text + "mergedab");

  EXPECT_EQ(answer("Copy-file ../\n/repo/proj/file\nneighbour\n").status, 1);
  // A response about the named file is accepted first, and must not open its directory to the file
  // that comes next.
  EXPECT_EQ(answer("Remove-entry ../\n/repo/proj/file\n" +
                   file_response("Created", "../neighbour", "1.1", ""))
                .status,
            1);
  EXPECT_FALSE(exists("../neighbour"));
  // The directory around a named one does not become a working directory.
  EXPECT_EQ(answer(concat("Remove-entry ", scratch(), "/repo/\n/repo/new\n")).status, 1);
  EXPECT_FALSE(exists(repo("ZEB")));
}

TEST_F(ResponsesTest, AWorkingFileThatIsALinkIsNeverWrittenThrough) {
  write("../target", text);
  ::unlink("file");
  link("../target", "file");
  {
    // Covers just one answer; the old value returns at the end of the block, so that the patch
    // below is really written.
    const ScopedValue dry_run(settings().noexec, true);
    answer("Mode u=rwx\n" + file_response("Updated", "./file", "1.2", ""));
  }
  EXPECT_EQ(answer("Mode u=rwx\n" + entry_response("Checked-in", "file") +
                   file_response("Patched", "./file", "1.3", unified)),
            Outcome{});
  // The patched text is in `file` and the old text in `../target`, so the link was replaced and
  // not followed. The target's mode of 0644 shows that neither `u=rwx` reached it.
  EXPECT_EQ(read("file"), patched);
  EXPECT_EQ(read("../target"), text);
  EXPECT_EQ(permissions("../target"), 0644);
}

}  // namespace
}  // namespace zeb
