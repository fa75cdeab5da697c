/*
 * Checks what surrounds a command rather than what one does: global options, help, the choice of
 * root, default options from the home directory, signals, child programs and exhausted resources.
 * Tests that need a repository call start_project first; the others stop before a root matters or
 * want the root to be refused. Failures are provoked from the shell, with limits, closed pipes,
 * special devices and filter scripts, and then judged by the message and by what is left on disk.
 */
#include "base/strings.h"
#include "support/cli.h"

namespace zeb {
namespace {

using Startup = CliTest;

TEST_F(Startup, ShowsTheVersionAndStops) {
  EXPECT_THAT(ok("zeb -v update"), StartsWith("\nZonal Edition Base (ZEB) 1.9.28 (client)\n\n"));
}

TEST_F(Startup, HelpGoesToStandardErrorWithStatusOne) {
  EXPECT_THAT(fails("zeb"), StartsWith("Usage: zeb [zeb-options] command"));
  EXPECT_THAT(fails("zeb --help"), StartsWith("Usage: zeb [zeb-options] command"));
  EXPECT_THAT(fails("zeb -Y update"), StartsWith("zeb: invalid option -- 'Y'\nUsage: zeb ["));
  EXPECT_THAT(fails("zeb --help-options"), HasSubstr("\n    -z #         Use compression level"));
  EXPECT_THAT(fails("zeb --help-synonyms"), HasSubstr("\n        annotate     ann \n"));
  EXPECT_THAT(fails("zeb UPDATE"), StartsWith("ZEB commands are:\n        add          Add a new"));
}

TEST_F(Startup, RefusesFaultyGlobalOptions) {
  // Twenty nines exceed what 64 bits can hold, so an overflow in the conversion must count as out
  // of range too and not wrap round to a level.
  for (const char* level : {"0", "10", "fast", "99999999999999999999"}) {
    EXPECT_EQ(fails(std::string("zeb -z ") + level),
              "zeb: gzip compression level must be between 1 and 9\n");
  }
  EXPECT_EQ(fails("zeb -s =1"), "zeb: empty user variable name in =1\n");
  EXPECT_EQ(fails("zeb -s a-b=1"), "zeb: illegal character in user variable name in a-b=1\n");
}

TEST_F(Startup, AFailedWriteToStandardOutputIsAnError) {
  // /dev/full refuses what is written to it, but buffered output may fail no sooner than at the
  // final flush, so the command has to check for the error before it exits.
  EXPECT_EQ(fails("zeb -v >/dev/full"),
            "zeb: cannot write to standard output: No space left on device\n");
  start_project({{"a", "one\n"}});
  EXPECT_EQ(fails("zeb -q update -p a >/dev/full"),
            "zeb update: cannot write to standard output: No space left on device\n");
}

TEST_F(Startup, ACommandIsFoundByItsNicknamesAndExplainsItselfWithoutARoot) {
  // With an empty ZEBROOT a command that looked for its root would abort, so the usage text must
  // come first.
  EXPECT_THAT(fails("ZEBROOT= zeb -H up"), StartsWith("Usage: zeb update [-APdflRp]"));
  EXPECT_THAT(fails("zeb --help rlog"),
              StartsWith("zeb log: warning: the rlog command is deprecated\n"
                         "zeb log: use the synonymous log command instead\nUsage: zeb log "));
  // An unknown command such as x prints the list of commands to standard error. awk takes the
  // first word of each indented line, so a command added to the list is tested here without a
  // change.
  for (const std::string& name : line2argv(ok(R"(zeb x 2>&1 | awk '/^  /{printf "%s ", $1}')"))) {
    EXPECT_THAT(fails("zeb -H " + name), HasSubstr("zeb " + name));
  }
}

TEST_F(Startup, RefusesAnUnusableRootOrUmask) {
  // The root is in turn unset, empty, malformed and without its ZEBROOT directory, as no project
  // was started. In the last case 08 is refused because 8 is no octal digit.
  for (const auto& [command, ending] : std::vector<std::pair<const char*, const char*>>{
           {"env -u ZEBROOT zeb status", "aborted]: or set the ZEBROOT environment variable.\n"},
           {"ZEBROOT= zeb status", "aborted]: ZEB/Root file (if any).\n"},
           {"zeb -d :frob:/x status", "zeb [status aborted]: Bad ZEBROOT.\n"},
           {"zeb status", "aborted]: $ZEBROOT/ZEBROOT: No such file or directory\n"},
           {"ZEBUMASK=08 zeb status", "aborted]: invalid umask value in ZEBUMASK (08)\n"},
       }) {
    EXPECT_THAT(fails(command), EndsWith(ending));
  }
}

TEST_F(Startup, TheWorkingCopyRemembersARootGivenOnTheCommandLine) {
  start_project({{"a", "one\n"}});
  ok("ZEBROOT=/no/such zeb status");
  const std::string status = "zeb -d :local:$ZEBROOT ";
  // None of these three may rewrite ZEB/Root: the first runs under -n, the second has
  // ZEB_IGNORE_REMOTE_ROOT set, and init does not work on the working copy. The plain status below
  // does record the new root.
  ok(status + "-n status && ZEB_IGNORE_REMOTE_ROOT= " + status + "status && " + status + "init");
  EXPECT_EQ(read("ZEB/Root"), repo() + "\n");
  ok(status + "status");
  EXPECT_EQ(read("ZEB/Root"), ":local:" + repo() + "\n");
}

TEST_F(Startup, DefaultOptionsComeFromTheHomeDirectory) {
  start_project({{"a", "one\n"}});
  // The lines with -Z must not take effect: one is commented out, one is for a longer name, and
  // one comes after a line for status that has already matched. The two that count end in CR LF or
  // separate with a tab.
  write(home(".zebrc"), "#status -Z\nstatusx -Z\nzeb -q\r\nstatus\t-v\nstatus -Z\n");
  const Outcome usual = run("zeb st");
  EXPECT_THAT(usual.out, HasSubstr("Existing Tags"));
  EXPECT_EQ(usual.err, "");
  // The Examining line is back because -f also declines the -q from the file.
  EXPECT_EQ(run("zeb -f status").err, "zeb status: Examining .\n");
  EXPECT_EQ(run("zeb -d $ZEBROOT -f status").err, "zeb status: Examining .\n");
}

TEST_F(Startup, OnlyARealOptionFDeclinesTheDefaultOptions) {
  start_project({{"a", "one\n"}});
  write(home(".zebrc"), "zeb -q\n");
  ok("ln -s $ZEBROOT $ZEBROOT/../ref");
  // Each command has an f in the argument of some option, attached or separate, but no option -f.
  // Empty standard error shows that the -q from .zebrc was still applied.
  for (const char* command : {"zeb -d$ZEBROOT/../ref status", "zeb -sfoo=1 status",
                              "zeb --allow-root=/ref status", "zeb -e ef status"}) {
    EXPECT_EQ(run(command).err, "") << command;
  }
  EXPECT_EQ(run("zeb -nf status").err, "zeb status: Examining .\n");
  EXPECT_EQ(run("zeb -s x=1 -f status").err, "zeb status: Examining .\n");
}

TEST_F(Startup, ASignalEndsTheCommandAndReleasesItsLocks) {
  start_project({{"a", "one\n"}});
  append("a", "two\n");
  for (const auto& [signal, name] : {std::pair{"HUP", "hangup"},
                                     {"INT", "interrupt"},
                                     {"QUIT", "quit"},
                                     {"TERM", "termination"}}) {
    // The filter signals its own parent in the middle of a commit. Each round commits the same
    // edit again, so a lock left by the round before would make this one wait and print more than
    // the expected line.
    write_script(home("filter"), concat("kill -", signal, " $PPID"));
    write(repo("ZEBROOT/commitinfo"), "ALL " + home("filter") + "\n");
    EXPECT_EQ(fails("zeb -q commit -m two"),
              concat("zeb [commit aborted]: received ", name, " signal\n"));
  }
}

TEST_F(Startup, ABrokenPipeOnStandardOutputEndsTheCommand) {
  // A million bytes are more than a pipe holds by default, so the command is still writing when
  // `true` has gone. The status of the pipeline is that of `true`, so the message is what tells.
  start_project({{"a", std::string(1'000'000, '\n')}});
  EXPECT_EQ(run("zeb -q update -p a | true").err,
            "zeb [update aborted]: received broken pipe signal\n");
}

TEST_F(Startup, FiltersAreHeardThoughTheParentIgnoresItsChildren) {
  start_project({{"a", "one\n"}});
  append("a", "two\n");
  write(repo("ZEBROOT/commitinfo"), "ALL true\n");
  // An ignored SIGCHLD is inherited through exec, and the system then discards the status of
  // children. The command must restore the default, or it could not learn that the filter
  // succeeded.
  EXPECT_THAT(ok("env --ignore-signal=CHLD zeb -q commit -m two"), HasSubstr("new revision"));
}

TEST_F(Startup, AFilterThatReadsNothingLetsTheCommitGoOn) {
  start_project({{"a", "one\n"}});
  append("a", "two\n");
  // The message is larger than a pipe's usual buffer, so writing it to a filter that exits at once
  // fails. Unlike a broken standard output, that must not end the commit.
  write(home("message"), std::string(1'000'000, 'x'));
  write(repo("ZEBROOT/loginfo"), "ALL exit 0\n");
  ok("zeb -Q commit -F ~/message");
  EXPECT_EQ(ok("zeb -Q update -p -r 1.2 a"), "one\ntwo\n");
}

TEST_F(Startup, ChildProgramsGetTheTemporaryDirectoryOnlyOfTheOptionOrTheirOwn) {
  start_project({{"a", "one\n"}});
  // Without a colon, ${TMPDIR-unset} tells an unset variable from an empty one, which the second
  // case below depends on.
  write_script(home("show"), "echo \"[${TMPDIR-unset}]\"");
  write(repo("ZEBROOT/commitinfo"), "ALL " + home("show") + "\n");
  for (const auto& [command, seen] : std::vector<std::pair<const char*, const char*>>{
           {"env -u TMPDIR zeb", "[/tmp]\n"},
           {"TMPDIR= zeb", "[]\n"},
           {"TMPDIR= zeb -T $SCRATCH/tmp", "[$SCRATCH/tmp]\n"},
       }) {
    append("a", "more\n");
    EXPECT_THAT(ok(concat(command, " -Q commit -m m")), StartsWith(seen)) << command;
  }
}

TEST_F(Startup, AFullDiskLeavesTheRecordedRootAndTagAsTheyWere) {
  start_project({{"a", "one\n"}});
  // With XFSZ ignored, a write beyond the limit returns an error instead of killing the process.
  // The message still gets out because a pipe is not subject to the limit, and `cat` makes the
  // status 0.
  const auto on_a_full_disk = [&](const char* command) {
    EXPECT_THAT(ok(concat("(trap '' XFSZ; ulimit -f 0; zeb -Q ", command, ") 2>&1 | cat")),
                HasSubstr("aborted]: write to "));
  };
  on_a_full_disk("update -r start");
  EXPECT_FALSE(exists("ZEB/Tag"));

  ok("zeb -Q update -r start");
  // The listing is recorded as well, so that a temporary file left in ZEB shows up.
  const std::string recorded = ok("cat ZEB/Root ZEB/Tag; ls -A ZEB");
  for (const char* command : {"-d :local:$ZEBROOT status", "update -r vendor"}) {
    on_a_full_disk(command);
    EXPECT_EQ(ok("cat ZEB/Root ZEB/Tag; ls -A ZEB"), recorded);
  }
}

#ifndef __SANITIZE_ADDRESS__  // The sanitizer cannot start under a limit on memory.
TEST_F(Startup, RunningOutOfMemoryIsAFatalErrorLikeAnyOther) {
  start_project({{"a", "one\n"}});
  // The sparse file has 1073741824 bytes and the buffer asked for is two bytes larger, far above
  // the limit of 200000 kilobytes.
  EXPECT_EQ(fails("truncate -s 1G ZEB/Entries; ulimit -v 200000; zeb -q status"),
            "zeb [status aborted]: out of memory; can not allocate 1073741826 bytes\n");
}
#endif

}  // namespace
}  // namespace zeb
