/*
 * Feeds sound, unusual, damaged and truncated RCS files to the parser and asks for texts, logs,
 * locks, revisions and branches. Most inputs are the sample with one passage replaced, so a case
 * shows just what differs. Parsing reads delta texts late, so a test has to ask for a text, a full
 * parse or a rewrite before damage there shows. Refusals are checked by their message and exit
 * status, and where a rewrite is refused the file must keep its bytes.
 */
#include "base/dates.h"
#include "rcs/deltas.h"
#include "sample.h"

namespace zeb {
namespace {

using Reader = RcsTest;

TEST_F(Reader, FindsAFileInItsDirectoryOrTheAtticAndNothingElse) {
  write("r/live,v", "head 1.1; branch 1.1.1.1; access; expand @b@;");
  write("r/Attic/dead,v", sample);
  write("r/bad,v", "desc @@");
  const RcsFile live = RCS_parse("live", "r");
  // The four-part number in the file names a revision, and the node keeps its branch.
  EXPECT_EQ(live->branch, "1.1.1");
  EXPECT_EQ(live->expand, "b");
  EXPECT_FALSE(live->in_attic);
  EXPECT_TRUE(RCS_parse("dead", "r")->in_attic);
  // A missing file is quietly no node, whereas one that exists but lacks a head ends the action
  // with status 1.
  EXPECT_EQ(capture([] { EXPECT_FALSE(RCS_parse("none", "r")); }), Outcome{});
  EXPECT_EQ(
      capture([] { RCS_parse("bad", "r"); }),
      (Outcome{.status = 1, .err = "zeb: `r/bad,v' does not appear to be a valid rcs file\n"}));
  // Called directly, the parser does not exit on the same bad file but returns no node, so the
  // caller has to check.
  EXPECT_EQ(capture([] { EXPECT_FALSE(RCS_parsercsfile("r/bad,v")); }).status, 0);
}

TEST_F(Reader, GivesEachRevisionItsLogAndLineCounts) {
  const RcsFile rcs = load();
  // Logs and line counts are filled in only by this pass over the delta texts.
  RCS_fully_parse(*rcs);
  EXPECT_EQ(rcs->desc, "at @ home\n");
  EXPECT_THAT(rcs->access, ElementsAre("ann", "bob"));
  EXPECT_EQ(find_revision(*rcs, "1.2")->log, "second\n\nin full\n");
  // The head is stored whole, so there is no script to count. The others are counted from theirs:
  // "a1 1" adds one line and "d1 2" deletes two.
  EXPECT_FALSE(find_revision(*rcs, "1.3")->changes);
  EXPECT_EQ(find_revision(*rcs, "1.2.2.1")->changes->added, 1);
  EXPECT_EQ(find_revision(*rcs, "1.2.2.2")->changes->deleted, 2);
}

TEST_F(Reader, KeepsReadingTheFileThatItOpenedWhateverItsSize) {
  // The doubled at sign falls on each side of the end of the first block, and across it.
  const std::size_t before = sample.find("@@\nthree");
  // The padding moves the first at sign to offset 8190, 8191 or 8192. In a block of 8192 bytes the
  // pair then ends the block, is split by its end, or starts the next one. The last size spreads
  // the text over many blocks.
  for (const std::size_t padding : {8190 - before, 8191 - before, 8192 - before, 300'000UL}) {
    const std::string line(padding, 'x');
    const RcsFile rcs = load(sample_with("@@\nthree", line + "@@\nthree"));
    // Done before any text is read, so the text below must come from the file as it was opened.
    write("f,v", "replaced");
    EXPECT_EQ(text(*rcs, "1.2"), "one\ntwo " + line + "@\n");
  }
}

TEST_F(Reader, NamesTheDamage) {
  const struct {
    const char *from, *to, *message;
  } cases[] = {
      {"1.1.1.1;\nnext\t;", "1.1.1.1;\nnext\t1.3;", "links between its revisions form a circle"},
      {"\tauthor bob;", "", "`author' not in the expected place"},
      {"next\t1.1;", "next\t1.1; odd a$b;", "illegal special character"},
      {"next\t1.1;", "next\t1.0;", "missing version `1.0'"},
      {"\n1.1\nlog", "\n1.9\nlog", "unexpected EOF reading RCS file"},
      {"\n1.1\nlog", "\n1x\nlog", "unexpected `x' reading revision number"},
      {"d2 1", "d2 9", "invalid change text"},
      {"d2 1", "d0 1", "invalid change text"},
      {"d2 1", "d2 99999999999999999999999", "invalid change text"},
      {"d2 1", "c2 1", "unrecognized operation 'c'"},
      {"d2 1", "a2 1", "premature end of change"},
      {"head\t1.3;", "head\t1.2;", "some revisions cannot be reached from the head"},
      {"head\t1.3;", "head\t1.2.2;", "its head 1.2.2 is no revision of it"},
      {"99.02.03.04.05.06", "99.13.45.04.05.06",
       "date 99.13.45.04.05.06 of revision 1.2 is no date"},
      {"\n1.1.1.1\ndate", "\n1.2\ndate", "revision 1.2 is given twice"},
      {"\n1.1.1.1\ndate", "\n1.1.1\ndate", "1.1.1 is no revision number"},
      {"branches\n\t1.1.1.1;", "branches\n\t1.3.2.1;",
       "1.3.2.1 cannot start a branch of revision 1.1"},
      {"branches\n\t1.1.1.1;", "branches\n\t1.1.1;", "1.1.1 cannot start a branch of revision"},
      {"branches\n\t1.1.1.1;\nnext\t;", "branches;\nnext\t1.1.1.1;",
       "revision 1.1 leads to 1.1.1.1, which is on another branch"},
      {"next\t1.2.2.2;", "next\t1.3.2.2;", "revision 1.2.2.1 leads to 1.3.2.2, which is on"},
      {"REL:1.2", "REL2", "the entry `REL2' of its symbols lacks a name or a colon"},
      {"REL:1.2", ":1.2", "the entry `:1.2' of its symbols lacks"},
      {"locks;", "locks bob;", "the entry `bob' of its locks lacks"},
  };
  for (const auto& [from, to, message] : cases) {
    // Asking for 1.1 walks from 1.3 through 1.2, so faults in the links and in the last script are
    // met as well.
    const Outcome outcome =
        capture([&, bytes = sample_with(from, to)] { text(*load(bytes), "1.1"); });
    EXPECT_EQ(outcome.status, 1) << to;
    EXPECT_THAT(outcome.err, testing::AllOf(HasSubstr(message), HasSubstr("f,v")));
  }
  // Only a rewrite or a log reads every delta text.
  const std::string twice =
      sample_with("\n\n\n1.1.1.1\nlog", "\n\n\n1.1\nlog\n@@\ntext\n@@\n\n\n1.1.1.1\nlog");
  EXPECT_THAT(capture([&] { RCS_rewrite(*load(twice)); }).err,
              HasSubstr("invalid rcs file f,v: the text of revision 1.1 is given twice"));
  // The refused rewrite left the file as it was.
  EXPECT_EQ(read("f,v"), twice);
}

TEST_F(Reader, KeepsWhatASoundFileMayHold) {
  const struct {
    const char *from, *to, *kept;
  } cases[] = {
      {"symbols\n\tEMPTY:1.2.0.4\n\tBR:1.2.0.2\n\tREL:1.2\n\tVENDOR:1.1.1;", "symbols;",
       "symbols\n\tNEW:1.3;"},
      {"REL:1.2", "REL:1.9", "\tREL:1.9\n"},
      {"locks; strict;", "locks bob:1.2 ann:1.2.2.2;", "locks\n\tbob:1.2\n\tann:1.2.2.2;\n"},
      {"1.2.2.1", "1.2.2.3", "branches\n\t1.2.2.3;"},
      {"1.3", "2.1", "\n2.1\ndate"},
  };
  for (const auto& [from, to, kept] : cases) {
    // Replaces every mention, because a revision has its number in a header, in a link and before
    // its text. Changing one alone would be the damage of the test above.
    const RcsFile rcs = load(replace_all(sample, from, to));
    const Outcome outcome = capture([&] {
      RCS_getlocks(*rcs);
      EXPECT_TRUE(RCS_settag(*rcs, "NEW", RCS_head(*rcs)));
      RCS_rewrite(*rcs);
    });
    EXPECT_EQ(outcome, Outcome{}) << to;
    EXPECT_THAT(read("f,v"), HasSubstr(kept));
  }
}

TEST_F(Reader, AFileCutShortAnywhereIsNeitherLoggedNorRewritten) {
  // Stops before the length that lacks only the last newline, since that file still has all its
  // content.
  for (std::size_t size = 0; size < sample.size() - 1; ++size) {
    const std::string_view cut = sample.substr(0, size);
    for (void (*action)(rcsnode&) : {RCS_fully_parse, RCS_rewrite}) {
      RcsFile rcs;
      const Outcome outcome = capture([&] {
        // Either the load gives no node or the action ends with status 1. The node is declared
        // outside the captured action so that the check below can tell which.
        if ((rcs = load(cut))) action(*rcs);
      });
      ASSERT_TRUE(!rcs || outcome.status == 1) << size;
      ASSERT_THAT(outcome.err, HasSubstr("f,v")) << size;
      ASSERT_EQ(read("f,v"), cut);
    }
  }
}

using Lookup = RcsTest;

TEST_F(Lookup, SelectsByNumberTagBranchAndDate) {
  const struct {
    RevisionQuery query;
    MaybeString found;
  } cases[] = {
      {{}, "1.3"},
      {{.tag = "HEAD"}, "1.3"},
      {{.tag = "1"}, "1.3"},
      {{.tag = "1.2."}, "1.2"},
      {{.tag = "REL"}, "1.2"},
      {{.tag = "EL"}, {}},
      {{.tag = "BR"}, "1.2.2.2"},
      {{.tag = "EMPTY"}, "1.2"},
      {{.tag = "VENDOR"}, "1.1.1.1"},
      {{.tag = "1.5"}, {}},
      {{.tag = "1.5", .force_tag_match = false}, "1.3"},
      {{.tag = "1.2.6", .force_tag_match = false}, "1.3"},
      {{.tag = "1.3.2", .force_tag_match = false}, {}},
      {{.date = "2000.01.01.00.00.00"}, "1.2"},
      {{.date = "98.06.01.00.00.00"}, "1.1.1.1"},
      {{.date = "97.06.01.00.00.00"}, "1.1"},
      {{.date = "90.01.01.00.00.00"}, {}},
      {{.date = "90.01.01.00.00.00", .force_tag_match = false}, "1.1"},
      {{.tag = "BR", .date = "99.06.15.00.00.00"}, "1.2.2.1"},
      {{.tag = "BR", .date = "99.03.01.00.00.00"}, "1.2"},
      {{.tag = "REL", .date = "99.03.01.00.00.00"}, {}},
  };
  for (const auto& [query, found] : cases) {
    EXPECT_EQ(RCS_getversion(*load(), query), found) << c_str(query.tag) << c_str(query.date);
  }
  // With a default branch the head is the tip of that branch, not of the trunk.
  EXPECT_EQ(RCS_head(*load(sample_with("access", "branch 1.1.1; access"))), "1.1.1.1");
}

TEST_F(Lookup, AnswersQuestionsAboutBranches) {
  const RcsFile rcs = load();
  EXPECT_EQ(RCS_whatbranch(*rcs, "EMPTY"), "1.2.4");
  EXPECT_FALSE(RCS_nodeisbranch(*rcs, "REL"));
  EXPECT_EQ(RCS_branch_head(*rcs, "1.2.2.1"), "1.2.2.2");
  EXPECT_EQ(RCS_branch_head(*rcs, "REL"), "1.3");
  // For a later revision of a branch this is the one before it, not the 1.2 where the branch
  // starts.
  EXPECT_EQ(RCS_getbranchpoint(*rcs, "1.2.2.2"), "1.2.2.1");
  EXPECT_EQ(RCS_magicrev(*rcs, "1.2"), "1.2.0.6");
  EXPECT_EQ(RCS_tag2rev(*rcs, "1.2.4"), "1.2.0.4");
  // The last argument is subtracted in seconds: 05 becomes 04.
  EXPECT_EQ(date_from_time_t(*RCS_getrevtime(*rcs, "1.1", 1)), "97.01.02.03.04.04");
  EXPECT_EQ(capture([&] { RCS_tag2rev(*rcs, "1.2.8"); }).err,
            "zeb: revision `1.2.8' does not exist\n");
}

TEST_F(Lookup, RefusesMalformedTagNames) {
  const auto complaint = [&](const char* tag) { return capture([&] { RCS_check_tag(tag); }).err; };
  EXPECT_EQ(complaint("r1-2_b"), "");
  EXPECT_THAT(complaint("1r"), HasSubstr("must start with a letter"));
  // Both this name and the next break two rules, and the first bad character decides: here the
  // blank, there the dot.
  EXPECT_THAT(complaint("a b."), HasSubstr("non-visible graphic characters"));
  EXPECT_THAT(complaint("a.b "), HasSubstr("must not contain the characters `$,.:;@'"));
}

}  // namespace
}  // namespace zeb
