/*
 * Runs checkouts, annotations, delta scripts, merges and diffs, and compares the resulting bytes,
 * messages and permissions exactly. Tests that need a history store the sample as f,v through
 * load() and work on the node it returns. An action whose messages matter runs inside capture(),
 * which hands back its exit status, output and errors for comparison. Checkout and Merge are
 * aliases of one fixture, so they differ only in the group name that the test runner shows.
 */
#include <unistd.h>

#include "base/settings.h"
#include "rcs/deltas.h"
#include "rcs/keywords.h"
#include "rcs/merge.h"
#include "sample.h"

namespace zeb {
namespace {

using Checkout = RcsTest;

TEST_F(Checkout, ExpandsKeywordsAsTheModeAsks) {
  const struct {
    const char *options, *text, *expanded;
  } cases[] = {
      {"", "$Revision$ $Revision: 1.1 $", "$Revision: 1.2 $ $Revision: 1.2 $"},
      {"-kk", "$Revision: 1.1 $", "$Revision$"},
      {"-kv", "$$Date$$State$ $Author$", "$1999/02/03 04:05:06Exp bob"},
      {"-ko", "$Revision$", "$Revision$"},
      {"", "$Id: x\n$Name$ $id$ $Id", "$Id: x\n$Name: REL $ $id$ $Id"},
      {"", "$Locker$$Id$", "$Locker:  $$Id: f,v 1.2 1999/02/03 04:05:06 bob Exp $"},
      {"-kkvl", "$Header$", "$Header: a\\040\\044/f,v 1.2 1999/02/03 04:05:06 bob Exp eve $"},
      {"", "$Source$ $RCSfile$", "$Source: a\\040\\044/f,v $ $RCSfile: f,v $"},
      {"", "x\n * $Log$\n",
       "x\n * $Log: f,v $\n * Revision 1.2  1999/02/03 04:05:06  bob\n"
       " * second\n *\n * in full\n *\n"},
  };
  for (const auto& [options, text, expanded] : cases) {
    // Of these modes only -kkvl shows the lock, as the eve in $Header$; the default mode leaves
    // $Locker$ empty although 1.2 is locked.
    const RcsFile rcs = load(sample_with("locks;", "locks eve:1.2;"));
    // Changed in memory only, after f,v was opened. The blank and the dollar must come out as \040
    // and \044 in $Header$ and $Source$, since a bare dollar would end the keyword early; $Id$ and
    // $RCSfile$ show just f,v.
    rcs->path = "a $/f,v";
    const int lines = static_cast<int>(split_lines(text).size());
    // Revision 1.2 is stored as a script against the three lines of 1.3. This one deletes them all
    // and appends the text of the case, so the count must match: the $Log$ text has two lines and
    // gives "a3 2".
    find_revision(*rcs, "1.2")->new_text = format("d1 3\na3 %d\n%s", lines, text);
    EXPECT_EQ(RCS_checkout(*rcs, {.rev = "1.2", .tag = "REL", .options = options}), expanded);
  }
  EXPECT_THAT(capture([] { RCS_check_kflag("x"); }).err, HasSubstr("Valid expansion modes"));
}

TEST_F(Checkout, CreatesOrReplacesAWorkingFileWithItsFinalPermissions) {
  const RcsFile rcs = load(sample, 0555);
  ASSERT_TRUE(RCS_checkout_to_file(*rcs, {}, "f", Access::read_only));
  EXPECT_EQ(read("f"), "one\ntwo @\nthree\n");
  EXPECT_EQ(permissions("f"), 0555);

  ASSERT_EQ(symlink("f", "link"), 0);
  ASSERT_TRUE(RCS_checkout_to_file(*rcs, {.rev = "1.2.2"}, "link", Access::writable));
  EXPECT_EQ(read("link"), "two @\n");
  EXPECT_EQ(permissions("link"), with_access(0555, Access::writable));
  // True means that the contents differ. That f still equals 1.3 shows that the checkout above
  // replaced the link itself and did not write through it.
  EXPECT_FALSE(RCS_cmp_file(*rcs, {}, "f"));
  EXPECT_TRUE(RCS_cmp_file(*rcs, {.rev = "1.2"}, "f"));
}

TEST_F(Checkout, OnlyTracesUnderNoexec) {
  // Under noexec a checkout to a file reports success but creates nothing, while one to the output
  // still prints its text.
  settings().noexec = settings().trace = true;
  EXPECT_EQ(capture([] {
              EXPECT_TRUE(RCS_checkout_to_file(*load(), {.options = "-kk"}, "f", Access::writable));
              EXPECT_TRUE(RCS_checkout_to_output(*load(), {.rev = "1.1"}));
            }),
            (Outcome{.out = "one\n",
                     .err = "-> checkout (f,v, , -kk, f)\n-> checkout (f,v, 1.1, , (stdout))\n"}));
  EXPECT_FALSE(exists("f"));
}

TEST_F(Checkout, AnnotatesEachLineWithTheRevisionThatIntroducedIt) {
  StringSink out;
  // A line belongs to the oldest revision on the way to the requested one that has it. On the
  // branch, "side" therefore stands between lines of 1.1 and 1.2. Author names are cut to eight
  // characters.
  RCS_annotate(*load(), "1.3", out);
  RCS_annotate(*load(), "1.2.2.1", out);
  EXPECT_EQ(out.text(),
            "1.1          (ann      02-Jan-97): one\n"
            "1.2          (bob      03-Feb-99): two @\n"
            "1.3          (cyrus-th 04-Mar-01): three\n"
            "1.1          (ann      02-Jan-97): one\n"
            "1.2.2.1      (dee      01-Jun-99): side\n"
            "1.2          (bob      03-Feb-99): two @\n");
}

TEST_F(Checkout, AppliesAScriptThatFitsAndReportsOneThatDoesNot) {
  EXPECT_EQ(rcs_change_text("t", "x\ny\nz\n", "a0 1\nw\nd2 1\na3 1\nv"), "w\nx\nz\nv");
  EXPECT_EQ(capture([] { EXPECT_FALSE(rcs_change_text("t", "x\ny\nz\n", "d4 1\n")); }),
            (Outcome{.err = "zeb: invalid change text in t\n"}));
}

using Merge = RcsTest;

TEST_F(Merge, BringsChangesIntoTheWorkingFileAndMarksConflicts) {
  const MergeRequest request{.workfile = "-my file", .rev1 = "REL", .rev2 = "1.3"};
  write("./-my file", "zero\none\ntwo @\n", 0755);
  EXPECT_EQ(capture([&] { EXPECT_EQ(RCS_merge(*load(), request), diff_same); }),
            (Outcome{.out = "RCS file: f,v\nretrieving revision 1.2\nretrieving revision 1.3\n"
                            "Merging differences between 1.2 and 1.3 into -my file\n"}));
  EXPECT_EQ(read("-my file"), "zero\none\ntwo @\nthree\n");
  EXPECT_EQ(permissions("-my file"), 0755);

  // "mine" now stands where 1.3 adds "three", so the two additions collide. In the first merge,
  // "zero" was far enough from that place.
  write("./-my file", "one\ntwo @\nmine\n");
  EXPECT_EQ(capture([&] { EXPECT_EQ(RCS_merge(*load(), request), diff_different); }).err,
            "rcsmerge: warning: conflicts during merge\n");
  EXPECT_EQ(read("-my file"), "one\ntwo @\n<<<<<<< -my file\nmine\n=======\nthree\n>>>>>>> 1.3\n");
}

TEST_F(Merge, ComparesARevisionWithTheWorkingFileUnderLabels) {
  const RcsFile rcs = load();
  write("f", "uno\n");
  // Has to come before the labels are made: the second one shows this time, one day after the
  // epoch.
  set_file_time("f", 86400);
  const RcsdiffRequest request{
      .diff_options = {"-u"},
      .rev1 = "1.1",
      .labels = {make_file_label("d/f", "1.1", *rcs), make_file_label("d/f", {}, *rcs)},
      .workfile = "f"};
  EXPECT_EQ(capture([&] { EXPECT_EQ(RCS_exec_rcsdiff(*rcs, request), diff_different); }).out,
            std::string(67, '=') +
                "\nRCS file: f,v\nretrieving revision 1.1\ndiff -u -r1.1 f\n"
                "--- f\t1997/01/02 03:04:05\t1.1\n+++ f\t1970/01/02 00:00:00\n"
                "@@ -1 +1 @@\n-one\n+uno\n");
}

TEST_F(Merge, PassesBlanksAndLeadingDashesToTheEngineWhole) {
  write("./-a", "x\n");
  write("./-b", "y\n");
  EXPECT_THAT(capture([] {
                diff_execv("-a", "-b", {"-Lold one", "-Lnew one"}, {"-u"});
              }).out,
              StartsWith("--- old one\n+++ new one\n"));
}

}  // namespace
}  // namespace zeb
