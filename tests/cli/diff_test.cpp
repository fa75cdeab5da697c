/*
 * Runs the diff command on a sample history and compares its report, or the telling part of it,
 * with literal text. The tests rely on a file `f` whose revisions and tags come from the fixture.
 * An exit status of 1 stands for differences as well as for errors, so the expected text has to
 * tell the two apart. Later steps of a test build on what earlier ones left in the working copy.
 */
#include "base/strings.h"
#include "support/sample_history.h"

namespace zeb {
namespace {

using Diff = SampleHistoryTest;

std::string heading(const std::string& name, const std::string& rcs_file) {
  return "Index: " + name + "\n" + std::string(67, '=') + "\nRCS file: " + rcs_file + "\n";
}

const std::string heading_of_f = heading("f", "$ZEBROOT/proj/f,v");

TEST_F(Diff, ShowsLocalChangesOnly) {
  EXPECT_EQ(run("zeb diff"), (Outcome{0, "", "zeb diff: Diffing .\n"}));
  EXPECT_EQ(run("touch f && zeb -q diff"), Outcome{});
  append("f", "five\n");
  EXPECT_EQ(run("touch -d '2020-01-02 03:04:05' f && zeb -q diff -U 1"),
            (Outcome{1, heading_of_f + "retrieving revision 1.4\n"
                                       "diff -U1 -r1.4 f\n"
                                       "--- f\t2002/04/04 12:00:00\t1.4\n"
                                       "+++ f\t2020/01/02 03:04:05\n"
                                       "@@ -4 +4,2 @@\n"
                                       " four $Revision: 1.4 $\n"
                                       "+five\n"}));
}

TEST_F(Diff, DoesNotReadTheHistoryOfAnUntouchedFile) {
  // An empty RCS file could not be parsed, so success shows that its text is not asked for; the
  // next check shows that its presence still is.
  write(repo("proj/f,v"), "");
  EXPECT_EQ(run("zeb diff f"), Outcome{});
  EXPECT_EQ(fails("rm $ZEBROOT/proj/f,v && zeb diff f"),
            "zeb diff: cannot find revision control file for f\n");
}

TEST_F(Diff, ComparesTheRevisionsThatTagsAndDatesName) {
  // R1 names 1.2, and the end of 2001 falls between 1.3 and 1.4.
  EXPECT_EQ(run("zeb diff -r R1 -D 2001-12-31 f"),
            (Outcome{1, heading_of_f + "retrieving revision 1.2\nretrieving revision 1.3\n"
                                       "diff -r1.2 -r1.3\n2c2\n< two\n---\n> 2\n"}));
  EXPECT_EQ(run("zeb diff -r R1 -r 1.2 f"), Outcome{});
  EXPECT_THAT(run("zeb diff -kk -r R2 f").out, EndsWith("-r1.3 -r1.4\n3a4\n> four $Revision$\n"));
  // -kk applies to the text from the repository, not to the working file, so the keyword line
  // differs without an edit.
  EXPECT_THAT(run("zeb diff -kk f").out, HasSubstr("< four $Revision$\n---\n> four $Revision: 1"));

  ok("zeb update -r 1.2.2.1 f");
  EXPECT_THAT(run("zeb diff -r HEAD f").out, HasSubstr("\ndiff -r1.2.2.2 -r1.2.2.1\n"));
  append("f", "more\n");
  EXPECT_THAT(run("zeb diff -r BASE f").out, EndsWith("\ndiff -r1.2.2.1 f\n5a6\n> more\n"));
}

TEST_F(Diff, HandsEachOptionValueToTheEngineWhole) {
  const auto differences = [&](const std::string& options) {
    return run("zeb diff -r R1 -r R2 " + options + " f");
  };
  // The empty label must stay an argument of its own; if it were lost, the `+++` line would show
  // the default name and date.
  EXPECT_THAT(differences("--unified=0 -L 'old one' --label ''").out,
              EndsWith("\n--- old one\n+++ \n@@ -2 +2 @@\n-two\n+2\n"));
  EXPECT_THAT(differences("-u -L mine").out,
              HasSubstr("--- mine\n+++ f\t2001/03/03 12:00:00\t1.3\n"));
  EXPECT_EQ(differences("-c -La -Lb -Lc").err, "zeb diff: extra -L arguments ignored\n");
  EXPECT_THAT(differences("--line-format='a line: %L'").out, EndsWith("2\na line: three\n"));
  EXPECT_THAT(differences("--ifdef NEW").out, HasSubstr("-DNEW -r1.2 -r1.3\none\n#ifndef NEW\n"));
  // The pattern holds a space and matches both `two` and `2`, so the one change is ignored and the
  // status is 0.
  EXPECT_EQ(differences("-I '^[ 2t]'").status, 0);

  ok("echo text >./-n && zeb add -- -n");
  EXPECT_THAT(run("zeb diff -N -- -n").out, EndsWith("0a1\n> text\n"));
}

TEST_F(Diff, RefusesWhatTheEngineCannotDoBeforeLookingAtAnyFile) {
  append("f", "five\n");
  for (const auto& [options, refusal] : std::vector<std::pair<const char*, const char*>>{
           {"-V f", "the -V option is obsolete and should not be used"},
           {"--paginate f", "This port does not support the --paginate option to diff."},
       }) {
    // `f` has a change to show, so empty output means that the refusal came first.
    EXPECT_EQ(run(concat("zeb diff ", options)),
              (Outcome{1, "", concat("zeb [diff aborted]: ", refusal, "\n")}));
  }
}

TEST_F(Diff, ShowsAddedAndRemovedFilesWholeOnRequest) {
  ok("echo text >new && zeb add new && zeb remove -f f");
  EXPECT_EQ(fails("zeb -q diff"),
            "zeb diff: f was removed, no comparison available\n"
            "zeb diff: new is a new entry, no comparison available\n");
  const Outcome both{1, heading("f", "f") +
                            "diff -N f\n1,4d0\n< one\n< 2\n< three\n< four $Revision: 1.4 $\n" +
                            heading("new", "new") + "diff -N new\n0a1\n> text\n"};
  EXPECT_EQ(run("zeb -q diff -N"), both);
  EXPECT_EQ(run("zeb -q diff -N -r BASE"), both);

  ok("zeb commit -m swapped");
  // `new` has no revision 1.4 and `f` has no working file, so the committed swap gives the same
  // report as the pending one.
  EXPECT_EQ(run("zeb -q diff -N -r 1.4"), both);
  EXPECT_EQ(run("zeb -q diff -N -r 1.4 -r HEAD"), both);
  EXPECT_EQ(fails("zeb -q diff -r R1"),
            "zeb diff: f no longer exists, no comparison available\n"
            "zeb diff: tag R1 is not in file new\n");
  EXPECT_EQ(fails("zeb -q diff -D 2003-01-01 -r HEAD"),
            "zeb diff: f was removed, no comparison available\n"
            "zeb diff: no revision for date 2003.01.01.00.00.00 in file new\n");

  // The dead revision keeps a text, which is nobody's business.
  EXPECT_EQ(run("zeb diff -N -r HEAD f"), Outcome{});
  EXPECT_EQ(run("zeb diff -N -D 1980-01-01 -r HEAD f"), Outcome{});
}

TEST_F(Diff, SaysWhatCannotBeCompared) {
  EXPECT_EQ(fails("zeb diff unknown"), "zeb diff: I know nothing about unknown\n");
  EXPECT_EQ(fails("zeb diff -r ABSENT"), "zeb [diff aborted]: no such tag ABSENT\n");
  EXPECT_EQ(fails("zeb diff -r R1 -D now -r R2"),
            "zeb [diff aborted]: no more than two revisions/dates can be specified\n");
  EXPECT_EQ(fails("rm f && zeb -q diff"), "zeb diff: cannot find f\n");
}

}  // namespace
}  // namespace zeb
