/*
 * Feeds handwritten records to the history command and checks which it selects, how it orders them
 * and how it prints them. A record is a letter for its type and a time in hex seconds, then user,
 * working directory, repository, revision or tag, and name, separated by bars. The fixture stores
 * a fixed set, and summary() shrinks a report to types and hours so that a long table of options
 * stays readable. The last test turns to the writing of records.
 */
#include "platform/users.h"
#include "support/cli.h"

namespace zeb {
namespace {

using ::testing::MatchesRegex;

/// An hour apart, from 2001-09-09 02:00 UTC on.
constexpr const char* records =
    "O3b9acd20|ann|~/w/*0|lib/proj||proj\n"
    "O3b9adb30|bob|/b|lib/other|v0|other\n"
    "M3b9ae940|bob|/b/*4|lib/proj|1.10|zoo.c\n"
    "T3b9af750|ann|~|A|v1|proj\n"
    "A3b9b0560|ann|~/w/*4|lib/proj|1.1|é.c\n"
    "M3b9b1370|ann|~/w/*4|lib/proj|1.11|zoo.c\r\n"
    "\n"
    "U3b9b2180|bob|/b|lib/other|1.2|main.c\n"
    "F3b9b2f90|bob|/b/other|||other\n"
    "T3b9b3da0|bob|/b|D|old|other";

class HistoryCommand : public CliTest {
 protected:
  HistoryCommand() { write(repo("ZEBROOT/history"), records); }

  /// The type and hour of each line of a report, as in "O02 M04".
  std::string summary(const std::string& options) const {
    const std::string report = ok("zeb history " + options);
    Arguments items;
    for (const std::string_view line : split_lines(report)) {
      // In `O 09/09 02:00` the hour starts at index 8, so the line becomes `O02`.
      items.push_back(concat(line.front(), line.substr(8, 2)));
    }
    return join(items, ' ');
  }
};

TEST_F(HistoryCommand, LinesUpItsColumns) {
  EXPECT_EQ(ok("zeb history -a -x OTMF"),
            "O 09/09 02:00 +0000 ann lib/*    =proj=  ~/w/lib/*\n"
            "T 09/09 05:00 +0000 ann proj  [v1:A]\n"
            "M 09/09 07:00 +0000 ann 1.11 zoo.c lib/proj == ~/w/proj\n"
            "O 09/09 03:00 +0000 bob [v0] lib/*    =other= /b\n"
            "M 09/09 04:00 +0000 bob 1.10 zoo.c lib/proj == /b/proj\n"
            "F 09/09 09:00 +0000 bob          =other= /b/*\n"
            "T 09/09 10:00 +0000 bob other [old:D]\n");
}

TEST_F(HistoryCommand, SelectsAndOrdersRecords) {
  const std::pair<const char*, const char*> cases[] = {
      {"-a", "O02"},  // The other module has been released.
      {"-a -T", "T05 T10"},
      {"-a -c", "M07 A06 M04"},
      {"-a -c -l", "M07 A06"},
      {"-u bob -e", "O03 M04 U08 F09 T10"},
      {"-a -c é", "A06"},
      {"-a -x MU -f proj/zoo", "M07 M04"},
      {"-a -x MU -p lib/o", "U08"},
      {"-a -m proj -m other", "F09 T10 O03 T05 O02"},
      {"-a -e -n proj", "O02 T05"},
      {"-a -c -D '2001-09-09 06:00'", "A06 M07"},
      {"-u bob -x U -t v", "T05 U08"},
      {"-u bob -e -b zoo", "U08 F09 T10"},
      {"-a -z -0100", "O01"},
      {"-a -X $ZEBROOT/ZEBROOT/history", "O02"},
  };
  // Some rows show the sort order as well: `-a -c` gives ann's files before bob's, with `zoo.c`
  // before `é.c` by bytes, while adding a starting date gives plain time order, A06 M07.
  for (const auto& [options, expected] : cases) EXPECT_EQ(summary(options), expected) << options;
  // TZ=XYZ-3 lies three hours ahead of UTC, so 02:00 becomes 05:00.
  EXPECT_THAT(ok("TZ=XYZ-3 zeb history -a -z LT"), StartsWith("O 09/09 05:00 LT ann"));
}

TEST_F(HistoryCommand, DashWKeepsOnlyTheRecordsOfTheWorkingDirectory) {
  ok("mkdir -p $HOME/w/proj $HOME/w/lib/proj");
  cd(home("w/proj"));
  EXPECT_EQ(summary("-a -c -w"), "M07 A06");
  EXPECT_EQ(summary("-a -c -l -w"), "M07 A06");
  EXPECT_EQ(summary("-a -m proj -w"), "T05 O02");  // a module's records, from anywhere
  cd(home("w/lib/proj"));
  EXPECT_EQ(summary("-a -w"), "O02");
  cd(home(""));
  EXPECT_EQ(ok("zeb history -a -e -w"), "T 09/09 05:00 +0000 ann proj [v1:A] {~}\n");
  cd(home("w"));
  EXPECT_EQ(ok("zeb history -a -e -w"), "No records selected.\n");
}

TEST_F(HistoryCommand, GoesByTimeWhereClocksDisagreed) {
  // The release at 03:00 is stored ahead of the checkout at 02:00; the report puts them in order
  // of time.
  write(repo("ZEBROOT/history"), "F3b9adb30|ann|~/proj|||proj\nO3b9acd20|ann|~/*0|proj||proj\n");
  EXPECT_EQ(ok("zeb history -a -e"),
            "O 09/09 02:00 +0000 ann * =proj= ~/*\nF 09/09 03:00 +0000 ann   =proj= ~/*\n");
}

TEST_F(HistoryCommand, SaysWhyThereIsNoReport) {
  EXPECT_EQ(ok("zeb history -u nobody"), "No records selected.\n");
  EXPECT_EQ(ok("zeb history -a -b x"), "No module, file or repository with: x\n");
  // The unknown zone and the overridden -b bring warnings, and the status stays 0.
  EXPECT_EQ(run("zeb history -z nowhere -b x -t v9"),
            (Outcome{0, "No tag found: v9\n",
                     "zeb history: nowhere is not a known time zone\n"
                     "zeb history: tag overriding date/marker/file/repos\n"}));
  EXPECT_THAT(fails("zeb history -x MZ"), EndsWith("Z is not a valid report type\n"));
  EXPECT_THAT(fails("zeb history -c -o"), HasSubstr("Only one report type allowed"));
  EXPECT_THAT(fails("zeb history -X missing"), HasSubstr("cannot open history file: missing"));
  EXPECT_THAT(fails("zeb history -X /dev/null"), HasSubstr("history file is empty"));
}

TEST_F(HistoryCommand, SurvivesDamagedRecords) {
  // The damage covers missing fields, numbers beyond the range of a time, offsets longer than the
  // name they point into and an escape character in a file name.
  write(repo("ZEBROOT/history"),
        "M\nO3b9acd20\nT3b9acd20|ann|\nM3b9acd20|ann|/w*ffff|proj|1.1|a\033[2Jb\n"
        "O7fffffffffffffff|ann|/w*ffffffffffffffffffff|p\nMffffffffffffffffff|ann\n  \n");
  for (const char* options : {"-o -w", "-c -l a", "-m p", "-T", "-e -b a", "-e -r 1.1 -z +0900"}) {
    ok(concat("zeb history -a ", options));
  }
  // `*ffff` points past the end of `proj`, so nothing is added to `/w`, and the escape character
  // is printed as a space.
  EXPECT_THAT(ok("zeb history -a -c"), EndsWith("ann 1.1 a [2Jb proj == /w\n"));
}

TEST_F(HistoryCommand, FindsTheRevisionOfDashRUnderTheRoot) {
  write(repo("ZEBROOT/history"), "");
  start_project({{"a", "one\n"}});
  // Without -a the report covers the caller's own records, so the planted one bears the caller's
  // name.
  append(repo("ZEBROOT/history"), concat("M3b9acd20|", getcaller(), "|/w|proj|1.1|a\n"));
  ok("echo two >a && zeb -Q commit -m two");
  EXPECT_EQ(split_lines(ok("zeb history -c -r start")).size(), 2);
  // Revision 1.2 has just been committed, which leaves the planted record of 2001 out.
  EXPECT_THAT(split_lines(ok("zeb history -c -r 1.2")),
              ElementsAre(EndsWith(" 1.2 a proj == $SCRATCH/work/proj")));
}

using HistoryFile = CliTest;

TEST_F(HistoryFile, ARecordThatDoesNotFitLeavesTheFileAsItWas) {
  start_project({{"a", "one\n"}});
  const std::string before = std::string(1000, 'x') + "\n";  // A little less than the limit.
  write(repo("ZEBROOT/history"), before);
  // The 1001 bytes leave 23 of two 512-byte blocks, less than a record needs, so a part of it may
  // already be written when the write fails. That part must go, or the next record would be glued
  // to it.
  EXPECT_THAT(fails("trap '' XFSZ; ulimit -f 2; zeb -Q update -r 1.1"),
              HasSubstr("cannot write to history file: $ZEBROOT/ZEBROOT/history"));
  EXPECT_EQ(read(repo("ZEBROOT/history")), before);
  ok("zeb -Q update -A");
  EXPECT_THAT(read(repo("ZEBROOT/history")), MatchesRegex(before + "U[0-9a-f]{8}\\|[^\n]*\\|a\n"));
}

}  // namespace
}  // namespace zeb
