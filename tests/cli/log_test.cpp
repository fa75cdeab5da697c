#include "base/strings.h"
#include "support/sample_history.h"

namespace zeb {
namespace {

using Log = SampleHistoryTest;

constexpr const char* everything = "1.4 1.3 1.2 1.1 1.1.2.1 1.2.4.1 1.2.2.2 1.2.2.1 1.2.2.1.2.1";
const std::string closing_line = std::string(77, '=') + "\n";

TEST_F(Log, ShowsTheHeaderAndEachRevision) {
  const std::string log = R"(
RCS file: $ZEBROOT/proj/f,v
Working file: f
head: 1.4
branch:
locks: strict
	cat: 1.2.2.2
access list:
	ann
	bob
symbolic names:
	R2: 1.3
	FIX: 1.2.0.2
	R1: 1.2
keyword substitution: kv
total revisions: 9;	selected revisions: 5
description:
Counting.
----------------------------
revision 1.3
date: 2001/03/03 12:00:00;  author: ann;  state: Rel;  lines: +1 -1
Use a digit,
not a word
----------------------------
revision 1.2
date: 2000/02/02 12:00:00;  author: bob;  state: Exp;  lines: +1 -0
branches:  1.2.2;  1.2.4;
Add three
----------------------------
revision 1.1
date: 1999/01/01 12:00:00;  author: ann;  state: Exp;
branches:  1.1.2;
Begin
----------------------------
revision 1.2.2.2	locked by: cat;
date: 2000/07/07 12:00:00;  author: cat;  state: Exp;  lines: +0 -1
Drop the fox
----------------------------
revision 1.2.2.1
date: 2000/06/06 12:00:00;  author: cat;  state: Exp;  lines: +2 -0
branches:  1.2.2.1.2;
*** empty log message ***
)";
  EXPECT_EQ(run("zeb log -r:1.3,FIX"), (Outcome{0, log + closing_line, "zeb log: Logging .\n"}));
}

TEST_F(Log, LeavesOutWhatIsNotWanted) {
  EXPECT_EQ(ok("zeb log -R"), "$ZEBROOT/proj/f,v\n");
  const std::string header_end = "\tbob\nkeyword substitution: kv\ntotal revisions: 9\n";
  EXPECT_THAT(ok("zeb log -hN"), EndsWith(header_end + closing_line));
  EXPECT_THAT(ok("zeb log -htN"),
              EndsWith(header_end + "description:\nCounting.\n" + closing_line));
}

TEST_F(Log, SelectsRevisions) {
  const std::pair<const char*, const char*> cases[] = {
      {"", everything},
      {"-r", "1.4"},
      {"-b", "1.4 1.3 1.2 1.1"},
      {"-r1.3:", "1.4 1.3"},
      {"-r:R1", "1.2 1.1"},
      {"-r1.10:1.3", "1.4 1.3"},
      {"-rR2 -r1.1.2", "1.3 1.1.2.1"},
      {"-rFIX", "1.2.2.2 1.2.2.1"},
      {"-rFIX.,1.2.4.", "1.2.4.1 1.2.2.2"},
      {"-r1.2.2:1.2.4", "1.2.4.1 1.2.2.2 1.2.2.1"},
      {"-r1.2.2.2:", "1.2.2.2"},
      {"-r1.9", ""},
      {"-s Rel,Stab", "1.3"},
      {"-wann,nobody -sExp", "1.1 1.1.2.1"},
      {"-d '<2000-01-01'", "1.1 1.1.2.1"},
      {"-d '>2001-03-03 12:00'", "1.4"},
      {"-d '2002-04-04 12:00>=2001-03-03 12:00'", "1.4 1.3"},
      {"-d '2000-07-01;2002-01-01<'", "1.4 1.2.2.1"},
      {"-b -d 2000-07-01", "1.2"},
      {"-d 1980-01-01", ""},
  };
  for (const auto& [options, revisions] : cases) EXPECT_EQ(listed(options), revisions) << options;
}

TEST_F(Log, DropsAFaultyRangeWithAWarning) {
  const std::pair<std::string, std::string> cases[] = {
      {"-rABSENT", "warning: no revision `ABSENT'"},
      {"-rR1:ABSENT", "warning: no revision `ABSENT'"},
      {"-rR1.", "warning: `R1' is not a branch"},
      {"-r1.2.6.", "warning: no revision `1.2.6'"},
      {"-rR1:1.2.2.1", "invalid branch or revision pair R1:1.2.2.1"},
      {"-r1.2.2.1:1.2.4.1", "invalid branch or revision pair 1.2.2.1:1.2.4.1"},
  };
  for (const auto& [range, warning] : cases) {
    EXPECT_EQ(run("zeb log f 2>/dev/null").out, run("zeb log " + range + " f").out);
    EXPECT_EQ(run("zeb log " + range + " f").err,
              "zeb log: " + warning + " in `$ZEBROOT/proj/f,v'\n");
  }
}

TEST_F(Log, CoversTheAtticButNoDirectoryThatTheWorkingCopyLacks) {
  write(repo("proj/Attic/gone,v"), read(repo("proj/f,v")));
  write(repo("proj/absent/g,v"), read(repo("proj/f,v")));
  ok("touch new && zeb add new");
  EXPECT_EQ(run("zeb -q log -R"), (Outcome{0, "$ZEBROOT/proj/f,v\n$ZEBROOT/proj/Attic/gone,v\n",
                                           "zeb log: new has been added, but not committed\n"}));
  EXPECT_EQ(fails("zeb log unknown"), "zeb log: nothing known about unknown\n");
}

TEST_F(Log, ReportsABrokenChain) {
  const std::string sound = read(repo("proj/f,v"));
  write(repo("proj/f,v"), replace_all(sound, "next 1.2.2.2", "next 1.2.2.9"));
  EXPECT_EQ(fails("zeb log f"),
            "zeb [log aborted]: missing version `1.2.2.9' in RCS file `$ZEBROOT/proj/f,v'\n");
  write(repo("proj/f,v"), replace_all(sound, "next 1.1;", "next 1.0;"));
  EXPECT_EQ(fails("zeb log -r1.4 f"),
            "zeb [log aborted]: can not find next revision `1.0' in `f'\n");
}

TEST_F(Log, ADateThatNamesNoDayIsDamageThatNothingRewrites) {
  const std::string damaged = replace_all(read(repo("proj/f,v")), "2000.02.02", "2000.13.45");
  write(repo("proj/f,v"), damaged);
  for (const char* command : {"zeb log f", "zeb tag T f", "zeb rtag T proj", "zeb admin -kb f",
                              "echo more >>f && zeb commit -m more f"}) {
    EXPECT_THAT(fails(command), EndsWith(" aborted]: invalid rcs file $ZEBROOT/proj/f,v: the date "
                                         "2000.13.45.12.00.00 of revision 1.2 is no date\n"))
        << command;
  }
  EXPECT_EQ(read(repo("proj/f,v")), damaged);
}

TEST_F(Log, ALongBranchNeedsNoDeepStack) {
  constexpr int length = 20'000;
  const std::string header = " date 99.01.01.00.00.00; author a; state Exp; branches";
  std::string headers =
      concat("head 1.1; access; symbols; locks;\n1.1", header, " 1.1.2.1; next;\n");
  std::string texts = "desc @@\n1.1 log @@ text @@\n";
  for (int i = 1; i <= length; ++i) {
    const std::string next = i < length ? format("1.1.2.%d", i + 1) : "";
    headers += format("1.1.2.%d%s; next %s;\n", i, header.c_str(), next.c_str());
    texts += format("1.1.2.%d log @@ text @@\n", i);
  }
  write(repo("proj/long,v"), headers + texts);
  EXPECT_EQ(ok("ulimit -s 512; zeb log long | grep -c ^revision"), "20001\n");
}

}  // namespace
}  // namespace zeb
