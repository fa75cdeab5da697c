/*
 * Changes histories in memory, writes them out and compares the file byte for byte, then does the
 * same for files made from nothing. An edit stays in the node until RCS_rewrite or RCS_checkin
 * writes it, and a refused write must leave the old file and no lock file of its own. Checks on
 * f,v therefore come after the write, and many tests read the file or a text again to show that
 * the node and the file agree.
 */
#include "base/dates.h"
#include "base/settings.h"
#include "rcs/new_file.h"
#include "sample.h"

namespace zeb {
namespace {

using Writer = RcsTest;

TEST_F(Writer, ATagChangesNothingButTheSymbolsAndKeepsThePermissions) {
  const RcsFile rcs = load(sample, 0550);
  // Without a revision the tag goes to the head, 1.3. The next call moves the existing REL and
  // adds no second entry.
  ASSERT_TRUE(RCS_settag(*rcs, "NEW", {}));
  ASSERT_TRUE(RCS_settag(*rcs, "REL", "1.1"));
  RCS_rewrite(*rcs);
  // The second write shows that a node remains usable after the first and that nothing is added
  // twice.
  RCS_rewrite(*rcs);
  EXPECT_EQ(read("f,v"),
            replace_all(sample_with("symbols", "symbols\n\tNEW:1.3"), "REL:1.2", "REL:1.1"));
  EXPECT_EQ(permissions("f,v"), 0550);
  EXPECT_EQ(text(*rcs, "1.2.2.1"), "one\nside\ntwo @\n");
}

TEST_F(Writer, UnknownFieldsSurviveInEverySection) {
  // Fields with unknown names are kept, though not always in their old spelling: two blanks
  // between words become one, a.b gets at signs around it, and @word@ may lose them.
  const struct {
    const char *place, *field, *written;
  } cases[] = {
      {"comment\t@# @;", " owner ann  bob;", "\nowner\tann bob;"},
      {"comment\t@# @;", " host a.b;", "\nhost\t@a.b@;"},
      {"comment\t@# @;", " log @word@", "\nlog\t@word@"},
      {"next\t1.2;", " note @ two\nlines@;", "\nnote\t@ two\nlines@;"},
      {"next\t1.2;", " name @Ren\xc3\xa9@;", "\nname\t@Ren\xc3\xa9@;"},
      {"next\t1.2;", " text @word@; flag;", "\ntext\tword;\nflag\t;"},
      {"@third\n@", " mail @a@@b@;", "\nmail\t@a@@b@;"},
  };
  for (const auto& [place, field, written] : cases) {
    load(sample_with(place, concat(place, field)));
    // The second round reads what the first one wrote, so the written form must itself parse back
    // to the same field.
    for (int round = 0; round < 2; ++round) {
      const RcsFile rcs = reload();
      find_revision(*rcs, "1.2")->new_log = "changed";
      RCS_rewrite(*rcs);
      EXPECT_THAT(read("f,v"), HasSubstr(written));
    }
  }
}

TEST_F(Writer, RefusesWhatWouldRuinTheFile) {
  const struct {
    // Plain function pointers, so an edit can capture nothing and works only on the node it is
    // given.
    void (*edit)(rcsnode&);
    const char* message;
  } cases[] = {
      {[](rcsnode& rcs) { find_revision(rcs, "1.2")->state = "a;b"; }, "invalid state `a;b'"},
      {[](rcsnode& rcs) { rcs.access.emplace_back("a@b"); }, "invalid login name `a@b'"},
      {[](rcsnode& rcs) { rcs.branch = "1..2"; }, "invalid revision number `1..2'"},
      {[](rcsnode& rcs) { find_revision(rcs, *add(rcs, ""))->author = "a b"; }, "invalid author"},
      {[](rcsnode& rcs) { find_revision(rcs, "1.3")->date = "9:9"; }, "invalid date `9:9'"},
      {[](rcsnode& rcs) { rcs.head = "1.2"; }, "cannot be reached from the head"},
      {[](rcsnode&) { write("f,v", sample); }, "changed by another process"},
  };
  for (const auto& [edit, message] : cases) {
    const RcsFile rcs = load();
    RCS_reparsercsfile(*rcs);
    set_file_time("f,v", 1);
    edit(*rcs);
    const Outcome outcome = capture([&] { RCS_rewrite(*rcs); });
    EXPECT_EQ(outcome.status, 1);
    EXPECT_THAT(outcome.err, HasSubstr(message));
    EXPECT_EQ(read("f,v"), sample);
    // The lock file must be gone after a refusal, or the next write would fail as in the following
    // test.
    EXPECT_FALSE(exists(",f,"));
  }
}

// An existing lock file makes the rewrite give up, and it must not be removed or overwritten,
// since its owner may still be writing.
TEST_F(Writer, LeavesAnotherProcesssLockFileAlone) {
  write(",f,", "theirs");
  EXPECT_EQ(capture([] { RCS_rewrite(*load()); }),
            (Outcome{.status = 1, .err = "zeb: could not open lock file `,f,': File exists\n"}));
  EXPECT_EQ(read(",f,"), "theirs");
  unlink_file(",f,");
}

TEST_F(Writer, UnderNoexecTheChangesStayInMemory) {
  const RcsFile rcs = load();
  settings().noexec = true;
  EXPECT_EQ(RCS_checkin(*rcs, {.contents = "new\n", .quiet = true}), "1.4");
  // Neither text can be read simply from f,v: 1.4 is not in it, and 1.1 is now reached through a
  // head that exists only in memory.
  EXPECT_EQ(text(*rcs, "1.4") + text(*rcs, "1.1"), "new\none\n");
  EXPECT_EQ(read("f,v"), sample);
}

using NewFile = RcsTest;

TEST_F(NewFile, AnImportedFileHasItsTextOnTheTrunkAndTheVendorBranch) {
  write("f.C", "a@@b\n", 0744);
  set_file_time("f.C", 86400);
  ASSERT_TRUE(add_rcs_file({.path = "f,v",
                            .workfile = "f.C",
                            .message = "m@",
                            .head = "1.1",
                            .keyword_mode = "o",
                            .vendor = VendorBranch{"1.1.1", "V", {"R1", "R2"}},
                            .use_file_modtime = true}));
  const std::string facts =
      "date     70.01.02.00.00.00;  author " + getcaller() + ";  state Exp;\n";
  EXPECT_EQ(read("f,v"),
            "head     1.1;\nbranch   1.1.1;\naccess   ;\nsymbols  R2:1.1.1.1 R1:1.1.1.1 V:1.1.1;\n"
            "locks    ; strict;\ncomment  @ * @;\nexpand   @o@;\n\n\n1.1\n" +
                facts + "branches 1.1.1.1;\nnext     ;\n\n1.1.1.1\n" + facts +
                "branches ;\nnext     ;\n\n\ndesc\n@@\n\n\n"
                "\n1.1\nlog\n@Initial revision\n@\ntext\n@a@@@@b\n@\n\n"
                "\n1.1.1.1\nlog\n@m@@@\ntext\n@@\n");
  // From 0744 the write permission is dropped, and the owner's right to execute is extended to
  // everyone.
  EXPECT_EQ(permissions("f,v"), 0555);
}

TEST_F(NewFile, OneWriteGivesTheBytesOfTheSeparateSteps) {
  write("f", "text\n");
  const auto add_on_branch = [](rcsnode& rcs, void (*between)(rcsnode&)) {
    RCS_add_revision(rcs, {.contents = "", .dead = true, .quiet = true, .use_modtime = true});
    between(rcs);
    RCS_settag(rcs, "BR", RCS_magicrev(rcs, "1.1"));
    between(rcs);
    // The working file is kept because the second run needs it, and its time dates the revisions
    // so that both runs give equal bytes.
    RCS_checkin(
        rcs,
        {.workfile = "f", .rev = "1.1.2", .quiet = true, .use_modtime = true, .keep_file = true});
    return read(rcs.path);
  };
  const NewRcsFile file{.path = "f,v", .workfile = "f", .description = "about\n"};
  ASSERT_TRUE(add_rcs_file(file));
  const std::string stepwise = add_on_branch(*reload(), RCS_rewrite);
  unlink_file("f,v");
  // Here nothing is written between the edits, so the check-in alone creates the file. The old one
  // is removed first, as a new node does not replace a file.
  EXPECT_EQ(add_on_branch(*new_rcs_node(file), [](rcsnode&) {}), stepwise);
}

TEST_F(NewFile, NeverTakesThePlaceOfAnExistingOneUnasked) {
  write("f", "text\n");
  StringSink log;
  NewRcsFile file{.path = "f,v", .workfile = "f", .log = &log};
  const RcsFile node = new_rcs_node(file);
  // The file appears only after the node was made, so the check has to happen at the time of
  // writing.
  load();
  EXPECT_EQ(capture([&] { RCS_checkin(*node, {.quiet = true}); }).status, 1);
  capture([&] { EXPECT_FALSE(add_rcs_file(file)); });
  EXPECT_EQ(log.text(), "zeb: ERROR: cannot write file f,v: File exists\n");
  EXPECT_EQ(read("f,v"), sample);
  file.replace = true;
  EXPECT_TRUE(add_rcs_file(file));
}

TEST_F(NewFile, RefusesAKeywordModeThatIsNotOne) {
  write("f", "text\n");
  for (const char* mode : {"b@", "zz", ""}) {
    // The refusal is a false result with status 0, not an exit, and it comes before any f,v is
    // created.
    EXPECT_EQ(capture([&] {
                EXPECT_FALSE(add_rcs_file({.path = "f,v", .workfile = "f", .keyword_mode = mode}));
              }),
              (Outcome{0, "",
                       concat("zeb: invalid keyword mode `", mode,
                              "'\nzeb: ERROR: cannot write file f,v\n")}));
    EXPECT_FALSE(exists("f,v"));
  }
}

}  // namespace
}  // namespace zeb
