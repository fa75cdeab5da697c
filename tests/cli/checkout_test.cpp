/*
 * Runs `zeb checkout` and `zeb export` from a directory that holds no working copy and checks the
 * files, the administrative data and the messages. The repository is filled by an import, and
 * tests of modules write their definitions straight into it. A large part concerns where a
 * checkout may write: not into the repository, not into a directory named ZEB, and not over things
 * that belong to something else.
 */
#include "base/strings.h"
#include "support/cli.h"

namespace zeb {
namespace {

class CheckoutCommand : public CliTest {
 protected:
  // Three directories with a file each are enough to tell a whole tree from a part of it.
  CheckoutCommand() { import_project({{"a", "a\n"}, {"sub/b", "b\n"}, {"sub2/c", "c\n"}}); }

  void define_modules(std::string_view text) const { write(repo("ZEBROOT/modules"), text); }

  std::string repository_of(const std::string& directory) const {
    return anonymous(read(directory + "/ZEB/Repository"));
  }

  /// Everything here but the contents of `ZEB` directories.
  std::string tree() const { return ok("find * -path '*ZEB/*' -o -print | LC_ALL=C sort | xargs"); }
};

TEST_F(CheckoutCommand, MakesAWorkingCopyWithTheDatesOfItsRevisions) {
  EXPECT_EQ(run("zeb checkout proj"),
            (Outcome{0, "U proj/a\nU proj/sub/b\nU proj/sub2/c\n",
                     "zeb checkout: Updating proj\nzeb checkout: Updating proj/sub\n"
                     "zeb checkout: Updating proj/sub2\n"}));
  // The file's time is that of its revision, 1000000000 seconds after the epoch. The directory's
  // entries name its subdirectories as well.
  EXPECT_EQ(read("proj/ZEB/Entries"),
            "/a/1.1.1.1/Sun Sep  9 01:46:40 2001//\nD/sub////\nD/sub2////\n");
  EXPECT_EQ(repository_of("proj/sub"), "$ZEBROOT/proj/sub\n");
  // The directory in which the command ran gets administrative data too and stands for the root of
  // the repository.
  EXPECT_EQ(repository_of("."), "$ZEBROOT/.\n");
  EXPECT_THAT(read(repo("ZEBROOT/history")), EndsWith("|proj||proj\n"));
  // Nothing is printed the second time because every file is up to date.
  EXPECT_EQ(run("zeb -q checkout proj && zeb -q update"), Outcome{});

  // `-r` before the command name makes the new files read-only; after it, it would choose a
  // revision.
  ok("zeb -r checkout -d frozen proj");
  EXPECT_EQ(permissions("proj/a") & 0200, 0200);
  EXPECT_EQ(permissions("frozen/a") & 0222, 0);
}

TEST_F(CheckoutCommand, APartOfATreeStaysThatPart) {
  // Only the path to `b` is made. The update that follows must not fill in `a` or `sub2`, and each
  // later checkout prints just what it adds.
  EXPECT_EQ(ok("zeb -q checkout proj/sub/b"), "U proj/sub/b\n");
  EXPECT_EQ(ok("zeb -q update proj"), "");
  EXPECT_EQ(ok("zeb -q checkout -l proj"), "U proj/a\n");
  EXPECT_EQ(ok("zeb -q checkout proj"), "U proj/sub2/c\n");

  // Naming a removed file in a checkout reports the pending removal and does not bring the file
  // back.
  ok("zeb -Q remove -f proj/a");
  EXPECT_EQ(ok("zeb -q checkout proj/a"), "R proj/a\n");
}

TEST_F(CheckoutCommand, GoesIntoTheDirectoryThatIsNamed) {
  // With one module, `-d` takes the place of the module's path. `-N` keeps that path below the new
  // directory, as happens by itself when two modules are named.
  EXPECT_EQ(ok("zeb -q checkout -d short/ proj/sub"), "U short/b\n");
  EXPECT_EQ(ok("zeb -q checkout -N -d long proj/sub"), "U long/proj/sub/b\n");
  EXPECT_EQ(repository_of("long") + repository_of("long/proj"), "$ZEBROOT/.\n$ZEBROOT/proj\n");
  EXPECT_EQ(ok("zeb -q checkout -d two proj/sub proj/sub2"),
            "U two/proj/sub/b\nU two/proj/sub2/c\n");
  EXPECT_EQ(ok("zeb -q checkout -d $SCRATCH/far proj/sub"), "U $SCRATCH/far/b\n");
  EXPECT_EQ(ok("mkdir here && cd here && zeb -q checkout -d . proj/sub"), "U b\n");

  // Only the last part of a `-d` path is made; a missing directory before it is an error.
  EXPECT_EQ(fails("zeb checkout -d no/such proj"),
            "zeb checkout: cannot chdir to no: No such file or directory\n"
            "zeb checkout: ignoring module proj\n");
  // `short` already belongs to `proj/sub`, so it cannot be reused for another repository
  // directory.
  EXPECT_THAT(fails("zeb checkout -d short proj"),
              HasSubstr("existing repository $ZEBROOT/proj/sub does not match $ZEBROOT/proj\n"));
}

TEST_F(CheckoutCommand, RefusalsAndDryRunsLeaveNothingBehind) {
  // The repository must be recognised however it is reached: directly, through a link, or by way
  // of `..` after a directory that does not exist. The name ZEB is refused in any case of letters
  // and in any part of the path, and a closing `/` or `/.` does not hide a carriage return.
  const std::pair<const char*, const char*> cases[] = {
      {"zeb checkout", "must specify at least one module or directory"},
      {"zeb checkout -c proj", "-c and -s must not get any arguments"},
      {"zeb checkout -p -d x proj", "-d and -p are mutually exclusive"},
      {"zeb checkout -q proj", "-q or -Q must be specified before \"checkout\""},
      {"zeb checkout -r typo proj", "no such tag typo"},
      {"zeb export proj", "must specify a tag or date"},
      {"zeb export -r 1.1 proj", "tag `1.1' must be a symbolic tag"},
      {"cd $ZEBROOT/proj; zeb checkout proj", "Cannot check out files into the repository itself"},
      {"zeb checkout -d $ZEBROOT/x proj", "Cannot check out files into the repository itself"},
      {"ln -s $ZEBROOT ../link; zeb checkout -d ../link/x proj",
       "Cannot check out files into the repository itself"},
      {"zeb checkout -d no/../../repo/x proj", "Cannot check out files into the repository itself"},
      {"zeb checkout -d 'wc\r/' proj",
       "cannot check out into `wc\r': the name ends in a carriage return"},
      {"zeb checkout -d 'x\ny' proj", "cannot check out into `x\ny': the name holds a line feed"},
      {"zeb checkout -d 'wc\r/.' proj",
       "cannot check out into `wc\r/.': the name ends in a carriage return"},
      {"zeb checkout -d ZEB proj", "cannot check out into `ZEB': the name ZEB is reserved"},
      {"zeb export -r start -d x/zeb/y proj",
       "cannot check out into `x/zeb/y': the name ZEB is reserved"},
  };
  for (const auto& [command, message] : cases) {
    EXPECT_THAT(fails(command), EndsWith(concat("aborted]: ", message, "\n")));
  }
  EXPECT_EQ(run("zeb -n checkout proj"),
            (Outcome{0, "", "zeb checkout: New directory `proj' -- ignored\n"}));
  EXPECT_EQ(ok("zeb -q checkout -p -r start proj"), "a\nb\nc\n");
  // What `-p` prints goes to standard output, while this heading, which opens with 67 equals
  // signs, goes to standard error.
  EXPECT_EQ(run("zeb checkout -p proj/a").err,
            std::string(67, '=') +
                "\nChecking out proj/a\nRCS:  $ZEBROOT/proj/a,v\nVERS: 1.1.1.1\n***************\n");
  // Covers all the runs above: neither a refusal, nor `-n`, nor `-p` may leave even a `ZEB`
  // directory behind.
  EXPECT_EQ(ok("ls -A"), "");
  EXPECT_FALSE(exists(repo("x")));
}

TEST_F(CheckoutCommand, ADryRunFailsWhereTheRealOneWould) {
  // Whatever names a directory, checkout makes none that an update from its parent would skip.
  define_modules("all &proj/sub2\ncr -d wc\r proj\ncr2 -d x\r/y proj\ncr3 -d x &proj\n");
  // Plain files named `all` and `proj` and a dangling link stand where the commands would need
  // directories.
  ok("touch all proj && ln -s nowhere dangling");
  const std::vector<std::string> commands = {"checkout all",
                                             "checkout proj",
                                             "checkout -d proj/x proj",
                                             "checkout -d no/such proj",
                                             "checkout -d dangling proj",
                                             "checkout cr",
                                             "checkout cr2",
                                             "checkout -d 'x\r/y' cr3"};
  std::vector<Outcome> dry_runs;
  // All the dry runs come first, so that none of them sees what a real run has done.
  for (const std::string& command : commands) dry_runs.push_back(run("zeb -n " + command));
  EXPECT_EQ(tree(), "all dangling proj\n");
  for (std::size_t i = 0; i < commands.size(); ++i) {
    EXPECT_EQ(dry_runs[i].status, 1) << commands[i];
    // Status, output and messages must all agree, so a dry run may not leave out an error that the
    // real one would meet.
    EXPECT_EQ(dry_runs[i], run("zeb " + commands[i])) << commands[i];
  }
}

TEST_F(CheckoutCommand, NeverTakesADirectoryThatEndsInACarriageReturnForItsNamesake) {
  // `ZEB/Repository` is read up to a line end, and would name `proj/sub`.
  ok("mkdir \"$ZEBROOT/proj/sub\r\" && cp $ZEBROOT/proj/sub2/c,v \"$ZEBROOT/proj/sub\r\"");
  const std::string refusal = "`proj/sub\r': the name ends in a carriage return\n";
  EXPECT_EQ(
      fails("zeb checkout -d x \"proj/sub\r\""),
      "zeb checkout: cannot check out " + refusal + "zeb checkout: ignoring module proj/sub\r\n");
  EXPECT_FALSE(exists("x"));
  // A plain checkout passes the directory by and still succeeds; the update with `-d` names it as
  // skipped.
  EXPECT_THAT(ok("zeb checkout proj"), Not(HasSubstr("sub\r")));
  EXPECT_THAT(run("zeb update -d proj").err, HasSubstr("zeb update: skipping " + refusal));

  // One that is there already counts as an error, wherever the walk comes upon it.
  ok("cd proj && cp -r sub \"sub\r\" && echo \"D/sub\r////\" >>ZEB/Entries");
  for (const char* command : {"zeb -q update proj", "zeb -q commit -m m proj"}) {
    EXPECT_THAT(fails(command), HasSubstr("skipping " + refusal)) << command;
  }
  EXPECT_EQ(ok("zeb -q checkout -p proj/sub/b"), "b\n");
}

TEST_F(CheckoutCommand, NothingLandsInAZebDirectory) {
  // The name is reached in different ways: by a `-d` of the module in either spelling, by the
  // module's own name, and by a file listed in it.
  define_modules("in -d ZEB proj/sub\nbelow -d x/Zeb proj/sub\nZEB proj/sub\nfile proj ZEB\n");
  ok("mkdir $ZEBROOT/proj/ZEB && cp $ZEBROOT/proj/a,v $ZEBROOT/proj/ZEB/Update.prog,v && "
     "cp $ZEBROOT/proj/a,v $ZEBROOT/proj/ZEB,v && cp $ZEBROOT/proj/a,v $ZEBROOT/proj/sub/zeb,v");
  // Leaves `proj` with its administrative directory but no files, so the listing below would show
  // anything that was written into it.
  ok("zeb -q checkout proj/sub2 && rm -r proj/sub2");
  for (const char* module : {"in", "below", "ZEB", "file", "proj/ZEB", "proj/ZEB/Update.prog"}) {
    // Export has to name a tag or date, hence the `-r start` that checkout does without.
    for (const auto& [name, options] : {std::pair{"checkout", ""}, {"export", "-r start "}}) {
      EXPECT_EQ(fails(concat("cd proj && zeb ", name, " ", options, module)),
                concat("zeb ", name, ": module `", module,
                       "' leads into a directory named ZEB - ignored\n"));
    }
  }
  EXPECT_EQ(tree(), "ZEB proj proj/ZEB\n");
  // `Update.prog` is the telling name here: in a module's `ZEB` directory it holds the program
  // that an update runs.
  EXPECT_EQ(ok("ls proj/ZEB"), "Entries\nEntries.Log\nEntries.Static\nRepository\nRoot\n");
  // An RCS file of that name is passed by, as a directory named like an RCS file is.
  const Outcome outcome = run("zeb -q checkout proj && cd proj && zeb -q update");
  // Unlike a module that leads there, an RCS file with the reserved name costs only a warning, and
  // the files beside it still arrive. Checkout and update each give the warning once per file.
  EXPECT_EQ(outcome.out, "U proj/a\nU proj/sub/b\nU proj/sub2/c\n");
  EXPECT_EQ(outcome.err,
            "zeb checkout: warning: skipping $ZEBROOT/proj/ZEB,v: the name is reserved\n"
            "zeb checkout: warning: skipping $ZEBROOT/proj/sub/zeb,v: the name is reserved\n"
            "zeb update: warning: skipping $ZEBROOT/proj/ZEB,v: the name is reserved\n"
            "zeb update: warning: skipping $ZEBROOT/proj/sub/zeb,v: the name is reserved\n");
}

TEST_F(CheckoutCommand, ModulesShapeTheWorkingCopy) {
  // `deep` has a path of two parts, `all` is made of other modules, `most` leaves one directory
  // out, and `outer` puts `all` one level further down.
  define_modules(
      "deep -d x/y proj/sub\nall &deep &proj/sub2\nmost -a !proj/sub proj\nouter &all\n");
  // Under -n the parts tell what they would do within the directory that is not made.
  for (const auto& [module, top] : {std::pair{"all", "all"}, {"outer", "outer/all"}}) {
    // No directory exists to change into, so the paths in the messages show that the nesting is
    // still followed.
    EXPECT_EQ(run(concat("zeb -n checkout ", module)),
              (Outcome{0, "",
                       concat("zeb checkout: New directory `", top, "/x/y' -- ignored\n",
                              "zeb checkout: New directory `", top, "/proj/sub2' -- ignored\n")}));
  }
  EXPECT_EQ(ok("ls -A"), "");
  ok("zeb checkout all");
  EXPECT_EQ(read("all/x/y/b") + read("all/proj/sub2/c"), "b\nc\n");
  // `all` and `all/x` match no directory of the repository. They point to an empty one instead,
  // which lets the update below walk through them to `x/y`.
  EXPECT_EQ(repository_of("all"), "$ZEBROOT/ZEBROOT/Emptydir\n");
  EXPECT_EQ(repository_of("all/x"), "$ZEBROOT/ZEBROOT/Emptydir\n");
  EXPECT_EQ(ok("rm all/x/y/b && cd all && zeb -q update"), "U x/y/b\n");

  const Outcome outcome = run("zeb checkout most");
  EXPECT_EQ(outcome.out, "U proj/a\nU proj/sub2/c\n");
  EXPECT_THAT(outcome.err, HasSubstr("Ignoring proj/sub\n"));
}

TEST_F(CheckoutCommand, ACommitReachesEveryModuleWithinAModule) {
  // `here` is checked out into the current directory itself, with `parts` inside it. The update
  // and the commit run from the top and must find the file two modules down.
  define_modules("here -d . proj/sub &parts\nparts &proj/sub2\n");
  ok("zeb checkout here && echo more >>parts/proj/sub2/c");
  EXPECT_EQ(ok("zeb -q update"), "M parts/proj/sub2/c\n");
  EXPECT_THAT(ok("zeb commit -m more"), HasSubstr("new revision: 1.2"));
}

TEST_F(CheckoutCommand, RunsTheProgramsOfAModule) {
  // The options give the programs for checkout, export, update and commit in this order.
  define_modules("m -o echo -e false -u echo -i /bin/ci proj/sub\n");
  // Here `-n` follows the command name: files are written, but no program is run, and none is
  // recorded for later.
  EXPECT_EQ(ok("zeb -q checkout -n -d plain m"), "U plain/b\n");
  EXPECT_FALSE(exists("plain/ZEB/Update.prog"));
  EXPECT_EQ(ok("zeb checkout m"), "U m/b\nzeb checkout: Executing ''echo' 'm''\nm\n");
  EXPECT_EQ(read("m/ZEB/Checkin.prog"), "/bin/ci\n");
  // The update program gets the repository directory as its argument, where the checkout program
  // got the module's name.
  EXPECT_EQ(ok("zeb update m"),
            "zeb update: Executing ''echo' '$ZEBROOT/proj/sub''\n$ZEBROOT/proj/sub\n");
  // The export program is `false`, whose failure has to become that of the command.
  fails("zeb export -r start -d out m");
}

TEST_F(CheckoutCommand, ExportLeavesNothingButTheFiles) {
  define_modules("all &proj/sub &proj/a\n");
  ok("zeb export -r start proj && zeb export -D now all");
  // tree would list a directory named `ZEB`, so this also shows that none was made.
  EXPECT_EQ(tree(),
            "all all/proj all/proj/a all/proj/sub all/proj/sub/b "
            "proj proj/a proj/sub proj/sub/b proj/sub2 proj/sub2/c\n");
}

TEST_F(CheckoutCommand, ExportSparesTheFilesAndWorkingCopiesInItsWay) {
  // The working copy is made through an absolute path, which leaves `out` itself without
  // administrative data; only `out/sub` has them.
  ok("mkdir out && cd out && zeb checkout -d $PWD/sub proj/sub");
  EXPECT_THAT(fails("zeb export -r start -d out proj"), HasSubstr("version in out/sub already"));
  write("out/a", "mine\n");
  // The first export wrote its own `out/a`; the changed text stands for a file of the user's,
  // which must be neither replaced nor lost.
  EXPECT_THAT(fails("zeb export -r start -d out proj"), HasSubstr("move away out/a; it is in"));
  EXPECT_THAT(fails("zeb export -r start -d out/sub proj/sub"), HasSubstr("version in out/sub"));
  EXPECT_EQ(read("out/a"), "mine\n");
  // `out/sub2/c` is there although the exports failed: a refusal concerns the file or directory in
  // the way and does not stop the rest.
  EXPECT_EQ(tree(), "out out/a out/sub out/sub/ZEB out/sub/b out/sub2 out/sub2/c\n");
}

}  // namespace
}  // namespace zeb
