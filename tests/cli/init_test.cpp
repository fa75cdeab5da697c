#include "base/strings.h"
#include "support/cli.h"

namespace zeb {
namespace {

class Init : public CliTest {
 protected:
  void check_out_admin_files() const {
    ok("zeb init && zeb -Q checkout ZEBROOT");
    cd("ZEBROOT");
  }
};

TEST_F(Init, MakesTheAdministrativeFilesUnderVersionControl) {
  EXPECT_EQ(run("zeb -d $SCRATCH/fresh init"), Outcome{});
  cd(scratch() + "/fresh/ZEBROOT");
  EXPECT_EQ(ok("echo *,v"),
            "checkoutlist,v commitinfo,v config,v editinfo,v loginfo,v modules,v notify,v "
            "rcsinfo,v taginfo,v verifymsg,v zebwrappers,v\n");
  EXPECT_EQ(ok("for f in *,v; do cmp ${f%,v} .#${f%,v} && grep -v '^#' ${f%,v}; done; cat history"),
            "\n");
  EXPECT_THAT(read("taginfo,v"), HasSubstr("log\n@initial checkin@\n"));
  // The lines of the default texts that are easiest to get wrong.
  EXPECT_EQ(ok("wc -l *info verifymsg checkoutlist zebwrappers notify modules config | xargs"),
            "15 commitinfo 21 editinfo 26 loginfo 13 rcsinfo 20 taginfo 21 verifymsg "
            "13 checkoutlist 23 zebwrappers 12 notify 26 modules 6 config 196 total\n");
  EXPECT_EQ(ok("grep -n ' $' commitinfo; sed -n 11p checkoutlist; sed -n 4p config"),
            "2:# The filter on the right is invoked with the repository and a list \n"
            "3:# of files to check.  A non-zero exit of the filter program will \n"
            "#\t[<whitespace>]<filename><whitespace><error message><end-of-line>\n"
            "# Set `PreservePermissions' to `yes' to save file status information\n");
  EXPECT_EQ(permissions("."), 0775);
  EXPECT_EQ(permissions("history"), 0664);
  EXPECT_EQ(permissions("modules"), 0444);
  EXPECT_THAT(fails("zeb init again"), StartsWith("Usage: zeb init\n"));
}

TEST_F(Init, KeepsWhatIsThereAndRebuildsThePlainCopies) {
  write(repo("ZEBROOT/modules"), "mine -a proj\n");
  ok("zeb init");
  const std::string stored = read(repo("ZEBROOT/modules,v"));
  write(repo("ZEBROOT/modules"), "scribbled -a over\n");
  ok("zeb init");
  EXPECT_EQ(read(repo("ZEBROOT/modules,v")), stored);
  EXPECT_EQ(read(repo("ZEBROOT/modules")), "mine -a proj\n");
  EXPECT_EQ(read(repo("ZEBROOT/.#modules")), "scribbled -a over\n");
}

TEST_F(Init, MakesNoRcsFileUnderNoExec) {
  ok("zeb -n init");
  EXPECT_TRUE(exists(repo("ZEBROOT/loginfo")));
  EXPECT_FALSE(exists(repo("ZEBROOT/loginfo,v")));
}

TEST_F(Init, ACommitOfAdministrativeFilesPutsThemInForce) {
  check_out_admin_files();
  write("zebignore", "*.tmp\n");
  write_script("hook", "true");
  append("checkoutlist", "  hook\n\n#skipped no message\nabsent 100%s missing\nlast unfinished");
  ok("zeb -Q add zebignore hook");
  const Outcome outcome = run("zeb -q commit -m rules");
  EXPECT_THAT(outcome.out, EndsWith("done\nzeb commit: Rebuilding administrative file database\n"));
  EXPECT_EQ(outcome.err, "zeb commit: 100%s missing\n");
  EXPECT_EQ(outcome.status, 0);
  EXPECT_EQ(read(repo("ZEBROOT/zebignore")), "*.tmp\n");
  EXPECT_EQ(permissions(repo("ZEBROOT/hook")), 0555);
  EXPECT_EQ(ok("ls -A $ZEBROOT/ZEBROOT | sed -n '/^.#[0-9]/p'"), "");
}

TEST_F(Init, ADamagedRcsFileLeavesItsPlainCopy) {
  ok("zeb init");
  const std::string before = read(repo("ZEBROOT/notify"));
  const std::string rebuilt = read(repo("ZEBROOT/taginfo"));
  for (const char* damage : {"echo 'not RCS;' >notify,v", "truncate -s 30 notify,v"}) {
    ok(concat("cd $ZEBROOT/ZEBROOT && chmod u+w notify,v && ", damage, " && rm taginfo"));
    const Outcome outcome = run("zeb init");
    EXPECT_EQ(outcome.status, 0) << damage;
    EXPECT_THAT(outcome.err, EndsWith("zeb init: failed to check out notify file\n")) << damage;
    EXPECT_EQ(read(repo("ZEBROOT/notify")), before);
    EXPECT_EQ(read(repo("ZEBROOT/taginfo")), rebuilt);
  }
}

TEST_F(Init, ADamagedAdministrativeFileStopsNoCommit) {
  start_project({{"a", "one\n"}});
  cd("..");
  ok("zeb -Q checkout ZEBROOT && cd $ZEBROOT/ZEBROOT && chmod u+w verifymsg,v && "
     "truncate -s 30 verifymsg,v");
  const std::string verifymsg = read(repo("ZEBROOT/verifymsg"));
  append("ZEBROOT/rcsinfo", "# new\n");
  append("ZEBROOT/commitinfo", "# new\n");
  append("proj/a", "two\n");
  const Outcome outcome = run("zeb -Q commit -m m ZEBROOT/rcsinfo ZEBROOT/commitinfo proj/a");
  EXPECT_EQ(outcome.status, 0);
  EXPECT_EQ(outcome.err,
            "zeb commit: EOF in key in RCS file verifymsg,v\n"
            "zeb commit: failed to check out verifymsg file\n");
  EXPECT_EQ(read(repo("ZEBROOT/verifymsg")), verifymsg);
  EXPECT_EQ(read(repo("ZEBROOT/commitinfo")), read("ZEBROOT/commitinfo"));
  EXPECT_EQ(ok("zeb -Q update -p -r 1.2 proj/a"), "one\ntwo\n");
}

TEST_F(Init, AFullDiskLeavesTheModulesAsTheyWereAndSaysSo) {
  const std::string modules = "#" + std::string(20'000, 'x') + "\n";
  write(repo("ZEBROOT/modules"), modules);
  check_out_admin_files();
  append("rcsinfo", "# new\n");
  const Outcome outcome = run("trap '' XFSZ; ulimit -f 8; zeb -Q commit -m m");
  EXPECT_EQ(outcome.status, 0);
  EXPECT_EQ(outcome.err, "zeb commit: failed to check out modules file: File too large\n");
  EXPECT_EQ(read(repo("ZEBROOT/modules")), modules);
  EXPECT_EQ(read(repo("ZEBROOT/rcsinfo")), read("rcsinfo"));
  EXPECT_EQ(ok("ls -A $ZEBROOT/ZEBROOT | sed -n '/^.#[0-9]/p'"), "");
}

}  // namespace
}  // namespace zeb
