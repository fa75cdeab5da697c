/*
 * Plays scripted server answers to the client and checks how a conversation ends: the output, the
 * requests and the files left on disk. A test prepares a working copy where it needs one, then
 * passes a command and its answers to talk(), which returns the command's status and output. What
 * the client sent is left in `heard`, so it has to be read before the next talk(). Answers are
 * used in order, one for each request that waits for a reply; a checkout that expands modules
 * first therefore needs two.
 */
#include "base/settings.h"
#include "client/gzip_image.h"
#include "commands/commands.h"
#include "platform/filesystem.h"
#include "support/peer.h"

namespace zeb {
namespace {

// The client names the top directory ahead of its entries and, once it has described a
// subdirectory, again just before the command. Expected requests that include `sub` therefore hold
// this twice.
const std::string top = "Directory .\n/repo/proj\n";

/// As a server that knows the module `proj` by its place in the repository would send it.
std::string checked_out(const std::string& path, const std::string& bytes) {
  // The path already starts with the module's directory, so `/repo/proj/proj/a` has to become
  // `/repo/proj/a`.
  return replace_all(file_response("Created", path, "1.1", bytes), "/proj/proj/", "/proj/");
}

// One way to reach the server. The flags default to false, so a row in the list of values states
// only what departs from a plain connection.
struct Line {
  const char* name;
  Method method;
  bool compressed = false;
  bool byte_by_byte = false;
};

// GoogleTest finds this by the argument's type and PrintToStringParamName() builds the test's name
// from it, so names must be unique and hold only letters, digits and underscores.
void PrintTo(const Line& line, std::ostream* stream) { *stream << line.name; }

class RemoteLineTest : public RemoteTest, public ::testing::WithParamInterface<Line> {
 protected:
  /// Runs a command that must print `out` and succeed, and returns its requests.
  std::string converse(const std::string& command, const Arguments& answers,
                       const std::string& out) {
    const Line& line = GetParam();
    EXPECT_EQ(talk((line.compressed ? "zeb -z6 " : "zeb ") + command,
                   {.answers = answers, .byte_by_byte = line.byte_by_byte}),
              (Outcome{.out = out}));
    // A compressed conversation must also finish its stream properly, and a plain one must never
    // have had such a stream.
    EXPECT_EQ(heard.compressed_stream_ended, line.compressed);
    // With the request that turns compression on removed, plain and compressed runs can be
    // compared with the same expected text.
    return replace_all(heard.requests, "Gzip-stream 6\n", "");
  }
};

TEST_P(RemoteLineTest, CheckoutUpdateAndCommit) {
  if (!use_method(GetParam().method)) GTEST_SKIP() << "this user cannot bind a privileged port";
  std::string large;
  // 50000 lines come to about 384 kB, far more than one read is likely to return; the byte-by-byte
  // runs make do with 50 lines, 233 bytes. The carriage returns show that contents arrive
  // unconverted.
  for (int i = 0; i < (GetParam().byte_by_byte ? 50 : 50000); ++i) large += format("%d\r\n", i * 7);

  // The first answer expands the module, the second delivers the files. Only the tagged MT text
  // prints anything: `proj/b` and `proj/sub/large` arrive without a line of output.
  converse("checkout proj",
           {"Module-expansion proj\nok\n",
            "Clear-sticky proj/\n/repo/proj/\nMT +updated\nMT fname proj/a\nMT -updated\n" +
                checked_out("proj/a", "one\ntwo\n") + checked_out("proj/b", "b\n") +
                checksum_of(large) + checked_out("proj/sub/large", large) + "ok\n"},
           "U proj/a\n");
  cd("proj");
  EXPECT_EQ(read("ZEB/Root") + read("ZEB/Repository"), remote_root() + "\n/repo/proj\n");
  EXPECT_EQ(read("sub/large"), large);

  EXPECT_EQ(converse("update",
                     {checksum_of("one\n") + file_response("Rcs-diff", "./a", "1.2", "d2 1\n") +
                      "M U a\nRemoved ./\n/repo/proj/b\nok\n"},
                     "U a\n"),
            "Argument -u\n" + top + "Entry /a/1.1///\nUnchanged a\nEntry /b/1.1///\nUnchanged b\n" +
                "Directory sub\n/repo/proj/sub\nEntry /large/1.1///\nUnchanged large\n" + top +
                "update\n");
  EXPECT_FALSE(exists("b"));
  EXPECT_EQ(read("a"), "one\n");

  append("a", large);
  // 1'100'000'000 seconds is Tue Nov 9 11:33:20 2004 in UTC. Fixing the time makes the stamp in
  // the last check predictable.
  set_file_time("a", 1'100'000'000);
  EXPECT_EQ(converse("commit -m more a", {"Checked-in ./\n/repo/proj/a\n/a/1.3///\nM done\nok\n"},
                     "done\n"),
            "Argument -m\nArgument more\nArgument a\n" + top +
                "Entry /a/1.2///\nModified a\nu=rw,g=r,o=r\n" + counted("one\n" + large) + "ci\n");
  // The entry of `b` went with the file in the update, and `a` takes its revision from
  // `Checked-in` and its stamp from the file on disk.
  EXPECT_EQ(read("ZEB/Entries"), "D/sub////\n/a/1.3/Tue Nov  9 11:33:20 2004//\n");
}

// The prefix is empty, so a test is known by its suite and the name in its row. Delivery in single
// bytes is tried over pserver only, both plain and compressed.
INSTANTIATE_TEST_SUITE_P(
    , RemoteLineTest,
    ::testing::Values(Line{"Password", Method::pserver},
                      Line{"PasswordCompressed", Method::pserver, true},
                      Line{"Shell", Method::server}, Line{"ShellCompressed", Method::server, true},
                      Line{"Fragmented", Method::pserver, false, true},
                      Line{"FragmentedCompressed", Method::pserver, true, true}),
    ::testing::PrintToStringParamName());

using RemoteConversationTest = RemoteTest;

TEST_F(RemoteConversationTest, AnExportHasNoAdministrativeFiles) {
  const std::string proj = " proj/\n/repo/proj/\n";
  // The answer sets a tag, a static directory, a template and an update program, all of which
  // concern administrative files. The template is one byte long, `x`, with no line feed after it,
  // so the next response starts right behind that byte.
  EXPECT_EQ(talk("zeb export -r rel proj",
                 {.answers = {"ok\n", "Set-sticky" + proj + "Trel\nSet-static-directory" + proj +
                                          "Template" + proj + "1\nxSet-update-prog proj\nup\n" +
                                          checked_out("proj/sub/a", "a\n") + "ok\n"}}),
            Outcome{});
  // The complete listing is compared, so a stray `ZEB` directory at either level would show.
  EXPECT_EQ(ok("find . | sort"), ".\n./proj\n./proj/sub\n./proj/sub/a\n");
}

TEST_F(RemoteConversationTest, TheUserDecidesWhereAServerMayWrite) {
  // The same answer is refused or obeyed depending on the command: plain `checkout proj` gives the
  // server no right to `../home`, while `-d ../home` does.
  const std::string answer = file_response("Created", "../home/a", "1.1", "a\n") + "ok\n";
  const Script script{.answers = {"Module-expansion proj\nok\n", answer}};
  EXPECT_EQ(talk("zeb checkout proj", script).err,
            "zeb [checkout aborted]: protocol error: the server may not touch `../home'\n");
  EXPECT_EQ(talk("zeb checkout -d ../home proj", script), Outcome{});
  // Naming the directory as an argument also admits it. This removes the file that the checkout
  // before it created.
  EXPECT_EQ(talk("zeb update ../home", {.answers = {"Removed ../home/\n/repo/proj/a\nok\n"}}),
            Outcome{});

  // A module expansion is a path chosen by the server too. The requests must end at
  // `expand-modules`, so that nothing about the file outside is described to it.
  write(home("secret"), "secret");
  EXPECT_EQ(
      talk("zeb checkout proj", {.answers = {"Module-expansion ../home/secret\nok\n"}}).status, 1);
  EXPECT_THAT(heard.requests, EndsWith("expand-modules\n"));
}

TEST_F(RemoteConversationTest, ANameThatClimbsNeverPutsTheTopAboveTheRoot) {
  // `sub/deep` becomes a working directory by copying the administrative files of `sub`, and the
  // command then reaches `a` two levels up.
  make_working_copy(remote_root(), {{"a", "old\n"}, {"sub/b", "b\n"}});
  const std::string answer = "Updated ../../\n/repo/proj/a\n/a/1.2///\nu=rw\n4\nnew\nok\n";
  EXPECT_EQ(talk("mkdir sub/deep && cp -r sub/ZEB sub/deep && cd sub/deep && zeb update ../../a",
                 {.answers = {answer}}),
            Outcome{});
  // The closing directory must stop at `/repo`, the root itself, however far the name climbs.
  EXPECT_THAT(heard.requests, EndsWith("Unchanged a\nDirectory .\n/repo\nupdate\n"));
  EXPECT_EQ(read("a"), "new\n");
}

TEST_F(RemoteConversationTest, TextHasTheHostsLineEndsAndBinaryFilesDoNot) {
  // Under these conventions a text file has `\r\n` on disk and `\n` on the wire, so both
  // directions need a conversion that binary files must escape.
  use_os2_conventions();
  make_working_copy(remote_root(), {{"text", "one\r\ntwo\r\n"}});
  const std::string patch = "@@ -1,2 +1,2 @@\n one\n-two\n+2\n";
  // Puts `-kb` into the options field of the entry line, which is what marks the file as binary.
  const std::string binary =
      replace_all(file_response("Created", "./data", "1.1", "a\r\nb\n"), "1.1///", "1.1//-kb/");
  // The checksum of `text` covers the form with plain line feeds, so it has to be compared before
  // the host's line ends are put in.
  EXPECT_EQ(talk("zeb update", {.answers = {checksum_of("one\n2\n") +
                                            file_response("Patched", "./text", "1.2", patch) +
                                            checksum_of("a\r\nb\n") + binary + "ok\n"}}),
            Outcome{});
  EXPECT_EQ(read("text") + read("data"), "one\r\n2\r\na\r\nb\n");
  // `-f` sends both files although neither has changed. The binary one counts 5 bytes with its
  // carriage return intact; `text` counts 6, though it takes 8 on disk.
  talk("zeb commit -f -m text");
  EXPECT_THAT(heard.requests, HasSubstr("\n5\na\r\nb\nEntry"));
  EXPECT_THAT(heard.requests, EndsWith("\n6\none\n2\nci\n"));
}

TEST_F(RemoteConversationTest, ManyFilesCostNeitherACallOnTheSocketNorAWaitEach) {
  if (const auto reason = why_untraceable()) GTEST_SKIP() << *reason;
  constexpr int count = 300;
  std::map<std::string, std::string> files;
  std::string answer;
  for (int i = 0; i < count; ++i) {
    files[format("f%d", i)] = "old\n";
    answer += file_response("Updated", format("./f%d", i), "1.2", "new\n");
  }
  make_working_copy(remote_root(), files);
  // Every second file is sent with its contents and the others only by name, so both kinds of
  // description take part in the count.
  for (int i = 0; i < count; i += 2) write(format("f%d", i), "edited\n");

  const std::string calls = home("calls");
  EXPECT_EQ(talk("strace -o " + calls +
                     " -e trace=sendto,recvfrom,nanosleep,clock_nanosleep zeb -q update",
                 {.answers = {answer + "ok\n"}}),
            Outcome{});
  EXPECT_EQ(read("f0") + read(format("f%d", count - 1)), "new\nnew\n");
  // strace runs without -f, so a line begins with the name of the call and not with a process
  // number. The parenthesis belongs to the prefix, and `nanosleep(` does not match the lines of
  // `clock_nanosleep(`.
  const auto made = [&](std::string_view call) {
    int number = 0;
    for (const std::string_view line : split_lines(read(calls))) number += line.starts_with(call);
    return number;
  };
  // With 300 files, a call for each would pass the limit many times over; staying below 40 takes
  // buffering in both directions.
  EXPECT_LT(made("sendto(") + made("recvfrom("), 40);
  EXPECT_EQ(made("nanosleep(") + made("clock_nanosleep("), 0);
}

#ifndef __SANITIZE_ADDRESS__  // The sanitizer cannot start under a limit on memory.
// The limit of 60000 KiB is about 61 MB. One file of 24 MB fits, but the three together need 72
// MB, so a client that gathered the whole answer would fail.
TEST_F(RemoteConversationTest, MemoryIsBoundedByOneFileNotByAllThatArrive) {
  const std::string large(24'000'000, 'x');
  std::string answer;
  for (const char* name : {"a", "b", "c"}) answer += file_response("Updated", name, "1.1", large);
  make_working_copy(remote_root(), {});
  EXPECT_EQ(talk("ulimit -v 60000; zeb -q update", {.answers = {answer + "ok\n"}}), Outcome{});
  EXPECT_EQ(file_status("c")->st_size, large.size());
}

/// Of zeros, which a gzip image holds in a thousandth of their size.
std::string expanding(std::string_view kind, const std::string& path, std::size_t size) {
  const std::string image = gzip_image(std::string(size, '\0'), 9, path);
  // The empty response has the length line `0`. It is replaced by `z`, the length of the image and
  // the image itself, which is how the protocol marks compressed contents.
  return replace_all(file_response(kind, path, "1.2", ""), "\n0\n", "\nz" + counted(image));
}

TEST_F(RemoteConversationTest, AnImageIsInflatedIntoItsFileAsItArrives) {
  // Larger than the 61 MB that the command may use, so neither the contents nor a patch can be
  // expanded in memory first.
  constexpr std::size_t size = 100'000'000;
  make_working_copy(remote_root(), {{"a", "old\n"}});
  // `b` arrives whole and must match its checksum. `a` gets zeros as a patch, which cannot apply,
  // so the client asks again and the second answer brings the whole file.
  const Script script{.answers = {checksum_of(std::string(size, '\0')) +
                                      expanding("Updated", "./b", size) +
                                      expanding("Patched", "./a", size) + "ok\n",
                                  file_response("Updated", "./a", "1.2", "whole\n") + "ok\n"}};
  EXPECT_EQ(talk("ulimit -v 60000; zeb -q update", script),
            (Outcome{.out = "zeb client: refetching unpatchable files\n",
                     .err = "zeb update: could not patch a; will refetch\n"}));
  EXPECT_EQ(file_status("b")->st_size, size);
  EXPECT_EQ(read("a"), "whole\n");
}
#endif

TEST_F(RemoteConversationTest, AFullDiskLeavesEachAdministrativeFileAsItWas) {
  make_working_copy(remote_root(), {});
  const std::string longer(3000, 'x');
  for (const auto& [file, response] : std::vector<std::pair<std::string, std::string>>{
           {"ZEB/Tag", "Set-sticky ./\n/repo/proj/\nT"},
           {"ZEB/Checkin.prog", "Set-checkin-prog .\n"},
           {"ZEB/Update.prog", "Set-update-prog .\n"}}) {
    write(file, "Told\n");
    // The shell's limit on file size stands in for the full disk: 3000 bytes exceed one block.
    // Ignoring XFSZ, which the command inherits, turns the signal that would kill it into a failed
    // write that it can report.
    const Outcome outcome =
        talk("trap '' XFSZ; ulimit -f 1; zeb update", {.answers = {response + longer + "\nok\n"}});
    EXPECT_EQ(outcome,
              (Outcome{1, "", "zeb [update aborted]: writing " + file + ": File too large\n"}));
    EXPECT_EQ(read(file), "Told\n");
    // The new contents must not be left behind under a temporary name either.
    EXPECT_THAT(ok("ls -A ZEB"), Not(HasSubstr(".#")));
  }
}

TEST_F(RemoteConversationTest, ATypedLogMessageOutlivesAFailedCommit) {
  make_working_copy(remote_root(), {{"a", "old\n"}});
  write("a", "new\n");
  // The editor dates the file to tomorrow, so the message counts as edited even when everything
  // happens within one second.
  write_script(home("editor"), "echo typed >\"$1\"; touch -d tomorrow \"$1\"");
  // Two ways to fail: the server refuses, or it sends a response that cannot be parsed.
  for (const char* answer : {"error  refused\n", "Checksum garbled\n"}) {
    const Outcome outcome = talk("EDITOR=$HOME/editor zeb commit", {.answers = {answer}});
    EXPECT_EQ(outcome.status, 1);
    EXPECT_THAT(outcome.err, HasSubstr("saving log message in $SCRATCH/tmp/"));
    // Reading everything in the directory proves that the message is the only file there; removing
    // it gives the second round an empty start.
    EXPECT_EQ(ok("cat $TMPDIR/* && rm $TMPDIR/*"), "typed\n");
  }
}

TEST_F(RemoteConversationTest, AFileKeptAsideIsOlderThanTheOneWrittenInItsPlace) {
  make_working_copy(remote_root(), {{"f.bin", "1\n"}});
  write("f.bin", "mine\n");
  // Without its date, the new file is stamped as it arrives: in the second of the edit, at first.
  const std::string updated = file_response("Updated", "./f.bin", "1.2", "2\n");
  // Drops the first line of the response, the one with the date, and puts the request to set the
  // edited file aside in front.
  const std::string answer = "Copy-file ./\n/repo/proj/f.bin\n.#f.bin.1.1\n" +
                             updated.substr(updated.find('\n') + 1) + "ok\n";
  EXPECT_EQ(talk("zeb -q update", {.answers = {answer}}), Outcome{});
  EXPECT_EQ(read(".#f.bin.1.1") + read("f.bin"), "mine\n2\n");
  // The times are whole seconds and must differ, so two files stamped within the same second would
  // fail here.
  EXPECT_LT(std::stol(ok("stat -c %Y .#f.bin.1.1")), std::stol(ok("stat -c %Y f.bin")));
}

/// The file has an edit that its time stamp does not show, so the server's patch does not fit.
class RemoteRefetchTest : public RemoteTest {
 protected:
  RemoteRefetchTest() { make_working_copy(remote_root(), {{"a", "edited\n"}, {"b", "b\n"}}); }

  const std::string unfit = file_response("Rcs-diff", "./a", "1.2", "d5 1\n");
  const std::string whole = file_response("Created", "./a", "1.2", "whole\n") + "ok\n";
};

TEST_F(RemoteRefetchTest, TheWholeFileIsFetchedAndTheOldOneKept) {
  // The first answer even ends in an error without a message; the command still succeeds once the
  // whole file has come.
  const Outcome outcome = talk("zeb update", {.answers = {unfit + "error  \n", whole}});
  EXPECT_EQ(outcome.status, 0);
  EXPECT_EQ(outcome.out, "zeb client: refetching unpatchable files\n");
  // The second request names only `a` and sends its entry with neither `Unchanged` nor `Modified`,
  // so the server has no reason to send a patch again.
  EXPECT_THAT(heard.requests,
              EndsWith("update\nArgument ./a\n" + top + "Entry /a/1.1///\nupdate\n"));
  EXPECT_EQ(read("a") + read(".#a.1.1"), "whole\nedited\n");
}

TEST_F(RemoteRefetchTest, TheFileStaysIfItsSuccessorNeverComes) {
  // The second attempt fails in two ways: another patch that does not fit, and a whole file that
  // contradicts its checksum. The rounds share one working copy, as the file must survive both.
  for (const std::string& second : {unfit + "ok\n", checksum_of("other") + whole}) {
    EXPECT_EQ(talk("zeb update", {.answers = {unfit + "ok\n", second}}).status, 1);
    EXPECT_EQ(read("a"), "edited\n");
  }
}

TEST_F(RemoteRefetchTest, AnEditThatShowsIsSentToBeMerged) {
  write("a", "edited again\n");
  // This time the second request carries the edit. The server answers by creating the file
  // outright, which must not overwrite it.
  EXPECT_EQ(talk("zeb update", {.answers = {unfit + "ok\n", whole}}).status, 1);
  EXPECT_THAT(heard.requests, EndsWith("\nedited again\nupdate\n"));
  EXPECT_EQ(read("a"), "edited again\n");
}

TEST_F(RemoteRefetchTest, AFileThatWasInTheWayStillFailsTheCommand) {
  // `b` exists already, so `Created` cannot be obeyed. The successful refetch of `a` that follows
  // must not hide that failure.
  const std::string in_the_way = file_response("Created", "./b", "1.2", "");
  EXPECT_EQ(talk("zeb update", {.answers = {in_the_way + unfit + "ok\n", whole}}).status, 1);
  EXPECT_EQ(read("a"), "whole\n");
}

class RemoteDropTest : public RemoteTest, public ::testing::WithParamInterface<bool> {};

TEST_P(RemoteDropTest, AtAnyByteEachFileIsWhollyOldOrWhollyNew) {
  Script script{
      .answers = {file_response("Updated", "./a", "1.2", "new\nnew\n") +
                  file_response("Rcs-diff", "./b", "1.2", "d1 1\na1 2\nnew\nnew\n") + "ok\n"},
      .valid_requests = essential_requests + " Gzip-stream"};
  settings().gzip_level = GetParam() ? 1 : 0;
  // Cuts the connection one byte later in each round until the update gets through. The first
  // failed check ends the loop as well, so one fault is not repeated for later positions.
  for (script.drop_after = 0; !HasFailure(); ++script.drop_after) {
    for (const char* name : {"ZEB", "a", "b"}) deep_remove_dir(name);
    make_working_copy(remote_root(), {{"a", "old\n"}, {"b", "old\n"}});
    // A file of the user's own with this name must come through every interrupted update
    // unchanged.
    write(".new.a", "mine\n");
    const Outcome outcome = talk([] { EXPECT_EQ(update({"update"}), 0); }, script);
    if (outcome.status == 0) break;

    SCOPED_TRACE(script.drop_after);
    EXPECT_THAT(outcome.err, ::testing::ContainsRegex("(from|to) server"));
    const std::string entries = read_optional_file("ZEB/Entries.Log").value_or("");
    for (const std::string name : {"a", "b"}) {
      // The log of entries and the file must agree: a new revision on record requires the new
      // contents, and without it the old ones must still be there. A missing log counts as nothing
      // recorded.
      const bool recorded = entries.find("/" + name + "/1.2/") != std::string::npos;
      EXPECT_EQ(read(name), recorded ? "new\nnew\n" : "old\n");
    }
    EXPECT_EQ(read(".new.a"), "mine\n");
  }
  unlink_file(".new.a");
  EXPECT_EQ(read("a") + read("b"), "new\nnew\nnew\nnew\n");
}

INSTANTIATE_TEST_SUITE_P(PlainAndCompressed, RemoteDropTest, ::testing::Bool());

}  // namespace
}  // namespace zeb
