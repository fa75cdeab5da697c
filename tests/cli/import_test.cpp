/*
 * Imports small source trees into a fresh repository and checks the printed report, the RCS files
 * themselves and what a later checkout gives back. An import puts files on a vendor branch, 1.1.1
 * by default, and reports a conflict where the trunk has moved on since. Two kinds of failure are
 * kept apart: faulty arguments and misplaced tags stop the import before it writes, while a single
 * name that cannot be stored raises the exit status and lets the rest go on.
 */
#include "support/cli.h"

namespace zeb {
namespace {

class Import : public CliTest {
 protected:
  Import() { ok("zeb init"); }

  /// The output's lines in byte order, since files are imported in the order of the directory.
  std::string sorted(const std::string& command) const { return ok(command + " | sort | grep ."); }
};

TEST_F(Import, PutsNewFilesOnTheVendorBranch) {
  // An `@` delimits strings in an RCS file, so it has to be doubled there and halved again on the
  // way out.
  write("a.c", "x@y\n");
  // `a.o` is ignored by default, `sub/skip` because of the .zebignore beside it.
  write("a.o", "");
  write("sub/.zebignore", "skip");
  write("sub/skip", "");
  write_script("sub/run", "true");
  EXPECT_EQ(sorted("zeb import -m first proj V R1 R2 2>$SCRATCH/messages"),
            "I proj/a.o\nI proj/sub/skip\nN proj/a.c\nN proj/sub/.zebignore\nN proj/sub/run\n"
            "No conflicts created by this import\n");
  EXPECT_EQ(ok("cat $SCRATCH/messages"), "zeb import: Importing $ZEBROOT/proj/sub\n");
  EXPECT_THAT(read(repo("proj/a.c,v")), StartsWith("head     1.1;\nbranch   1.1.1;\naccess   ;\n"
                                                   "symbols  R2:1.1.1.1 R1:1.1.1.1 V:1.1.1;\n"));
  EXPECT_EQ(permissions(repo("proj/sub")), 0775);
  EXPECT_EQ(permissions(repo("proj/sub/run,v")), 0555);
  EXPECT_EQ(ok("zeb -Q checkout -p proj/a.c"), "x@y\n");
}

TEST_F(Import, ASecondReleaseConflictsOnlyWhereTheTrunkHasMoved) {
  start_project({{"same", "1\n"}, {"theirs", "1\n"}, {"both", "1\n2\n3\n4\n"}, {"gone", "1\n"}});
  write("both", "ours\n2\n3\n4\n");
  // `gone` is dead on the trunk, which counts as moved, so the vendor's new text for it is a
  // conflict too.
  ok("zeb -Q remove -f gone && zeb commit -m ours");
  cd(scratch());
  write("next/same", "1\n");
  write("next/both", "1\n2\n3\ntheirs\n");
  for (const char* name : {"next/theirs", "next/gone", "next/new"}) write(name, "2\n");
  cd("next");

  const std::string report =
      "\tzeb checkout -jvendor:yesterday -jvendor proj\n2 conflicts created by this import.\n"
      "C proj/both\nC proj/gone\nN proj/new\nU proj/same\nU proj/theirs\n"
      "Use the following command to help the merge:\n";
  const std::string before = ok("cd $ZEBROOT/proj && ls && cat *,v Attic/*");
  // The run with -n goes first, while there is still something to report, and must print what the
  // real one prints.
  EXPECT_EQ(sorted("zeb -n import -m second proj vendor two"), report);
  EXPECT_EQ(ok("cd $ZEBROOT/proj && ls && cat *,v Attic/*"), before);
  EXPECT_EQ(sorted("zeb import -m second proj vendor two"), report);

  // An unchanged file gets no new revision; the tag `two` goes on 1.1.1.1.
  EXPECT_THAT(read(repo("proj/same,v")), HasSubstr("\ttwo:1.1.1.1\n"));
  EXPECT_THAT(read(repo("proj/both,v")), HasSubstr("\nlocks; strict;\n"));
  cd("../work/proj");
  ok("zeb -Q update && zeb -Q update -j start -j two both");
  EXPECT_EQ(ok("cat theirs both new"), "2\nours\n2\n3\ntheirs\n2\n");
}

TEST_F(Import, OptionsChooseBranchDateAndKeywordMode) {
  write("text", "");
  write("logo.png", "");
  // -d dates the revision by the file's time instead of that of the import. RCS writes years
  // before 2000 with two digits.
  ok("touch -d '1999-12-31 23:59:58' text");
  EXPECT_EQ(ok("zeb -Q import -d -b 1.1.3 -W \"*.png -k 'b'\" -m m one V R"), "");
  EXPECT_THAT(read(repo("one/text,v")), HasSubstr("\n1.1.3.1\ndate     99.12.31.23.59.58;"));
  EXPECT_THAT(read(repo("one/logo.png,v")), HasSubstr("\nexpand   @b@;"));
  EXPECT_EQ(sorted("zeb import -ko -I '*.png' -m m a/b V R"),
            "I a/b/logo.png\nN a/b/text\nNo conflicts created by this import\n");
  EXPECT_THAT(read(repo("a/b/text,v")), HasSubstr("\nexpand   @o@;"));
}

TEST_F(Import, FaultyArgumentsChangeNothing) {
  write("a", "");
  // `a.txt,v` claims the name `a.txt` for a file, so no directory may take it.
  write(repo("a.txt,v"), "");
  const std::map<std::string, std::string> refusals = {
      {"proj V", "Usage: zeb import [-d]"},
      {"-q proj V R", "-q or -Q must be specified before \"import\""},
      {"proj V R R", "tag `R' was specified more than once"},
      {"proj V 1st", "tag `1st' must start with a letter"},
      {"-b x.1.1 proj V R", "x.1.1 is not a numeric branch"},
      {"-b 1..1 proj V R", "1..1 is not a numeric branch"},
      {"-b 1.1 proj V R", "Only branches with two dots are supported: 1.1"},
      {"proj/Attic V R", "cannot import into proj/Attic: the name is reserved"},
      {"proj V HEAD", "Attempt to add reserved tag name HEAD"},
      {"proj BASE R", "Attempt to add reserved tag name BASE"},
      {"../proj V R", "cannot import into ../proj: the name climbs with `..'"},
      {"proj/../../proj V R", "the name climbs with `..'"},
      {"$SCRATCH/proj V R", "the name is absolute, not relative to the root"},
      {"'' V R", "cannot import into : the name is that of the repository's top directory"},
      {"./ V R", "the name is that of the repository's top directory"},
      {"'cr\r/proj' V R", "cannot import into cr\r/proj: the name ends in a carriage return"},
      {"a.txt/proj V R", "ERROR: $ZEBROOT/a.txt is a file, should be a directory!"},
  };
  for (const auto& [arguments, message] : refusals) {
    EXPECT_THAT(fails("zeb import -m m " + arguments), HasSubstr(message));
  }
  EXPECT_FALSE(exists(repo("proj")));
  // `../proj` would land here, beside the repository.
  EXPECT_FALSE(exists(scratch() + "/proj"));
  EXPECT_FALSE(exists(repo("a,v")));
  EXPECT_FALSE(exists(repo("a.txt")));
}

TEST_F(Import, AReservedTagIsRefusedInAModuleThatExists) {
  write("a", "");
  ok("zeb -Q import -m m proj V R");
  // Here the target already holds an RCS file, unlike in the table above, and its bytes must stay
  // the same.
  const std::string before = read(repo("proj/a,v"));
  EXPECT_THAT(fails("zeb import -m m proj V R2 HEAD"),
              HasSubstr("Attempt to add reserved tag name HEAD"));
  EXPECT_EQ(read(repo("proj/a,v")), before);
}

TEST_F(Import, RefusesWhatTheRepositoryCannotHoldAndGoesOn) {
  for (const char* name :
       {"good", "two\nlines", "Attic/a", "ZEB/a", "#zeb.lock/a", "taken/a", "lib,v/a", "dir"}) {
    write(name, "");
  }
  // A stored file `taken` stands in the way of a directory, and a stored directory `dir` in the
  // way of a file.
  write(repo("proj/taken,v"), "");
  write(repo("proj/dir/a,v"), "");
  ok("mkfifo pipe && ln -s good link && ln -s taken linked");
  // `-I !` clears the ignore list, so that names it would pass over reach the refusals.
  const Outcome outcome = run("zeb -q import -I ! -m m proj V R");
  EXPECT_EQ(outcome.status, 1);
  EXPECT_THAT(outcome.out, HasSubstr("L proj/link\n"));
  for (const char* message : {"two\nlines: the name holds a line feed",
                              "proj/Attic: the name is reserved", "proj/ZEB: the name is reserved",
                              "proj/lib,v: the name is reserved", "pipe: it is not a regular file",
                              "ERROR: $ZEBROOT/proj/taken is a file, should be a directory!",
                              "ERROR: $ZEBROOT/proj/dir is a directory, should be a file!"}) {
    EXPECT_THAT(outcome.err, HasSubstr(message));
  }
  // `good` was stored in spite of the others. The `./` keeps the shell from taking `#` for the
  // start of a comment.
  EXPECT_EQ(ok("ls -A $ZEBROOT/proj && rm -r ./#zeb.lock"), "dir\ngood,v\ntaken,v\n");
}

TEST_F(Import, RefusesADirectoryThatTheRepositoryCouldNotRecordBeforeWritingAnything) {
  write("a", "");
  write("sub/cr\r/b", "");
  // An ignored directory is not imported, so its name is no reason to refuse.
  write("skipped\r/b", "");
  EXPECT_EQ(fails("zeb import -I 'skip*' -m m proj V R"),
            "zeb import: ERROR: cannot import $ZEBROOT/proj/sub/cr\r: the name ends in a carriage "
            "return\nzeb [import aborted]: correct the above errors first!\n");
  // `a` could have been stored, but the directory names are checked before the first write.
  EXPECT_FALSE(exists(repo("proj")));
}

TEST_F(Import, NeverMovesABranchTagExceptTheVendorTagOnItsBranch) {
  start_project({{"a", "1\n"}, {"sub/b", "1\n"}});
  ok("zeb -Q tag -b br a && zeb -Q update -r br a && echo 2 >>a && zeb -Q commit -m work");
  cd(scratch());
  write("next/a", "vendor's\n");
  write("next/sub/b", "1\n");
  cd("next");
  const std::string where = " in $ZEBROOT/proj/a,v : NOT MOVING tag to ";
  const std::map<std::string, std::string> refusals = {
      {"proj vendor br",
       "br already exists on branch 1.1.1.1.0.2" + where + "a version on branch 1.1.1"},
      {"proj br R2", "br already exists on branch 1.1.1.1.0.2" + where + "branch 1.1.1"},
      {"-b 1.1.3 proj vendor R2", "vendor already exists on branch 1.1.1" + where + "branch 1.1.3"},
  };
  // `sub/b` has no tag `br`, yet it must stay unchanged too: the tags of the tree are checked
  // before any file is written.
  const std::string before = ok("cat $ZEBROOT/proj/a,v $ZEBROOT/proj/sub/b,v");
  for (const auto& [arguments, message] : refusals) {
    EXPECT_THAT(fails("zeb -Q import -m m " + arguments),
                HasSubstr("zeb import: ERROR: " + message + "\n"))
        << arguments;
  }
  EXPECT_EQ(ok("cat $ZEBROOT/proj/a,v $ZEBROOT/proj/sub/b,v"), before);

  ok("zeb -Q import -m m proj vendor R2 && zeb -Q import -b 1.1.3 -m m proj other R3");
  // The branch still starts from the first import, with its own commit on top.
  EXPECT_EQ(ok("zeb -Q checkout -p -r br proj/a"), "1\n2\n");
  EXPECT_EQ(ok("zeb -Q checkout -p -r R2 proj/a"), "vendor's\n");
}

TEST_F(Import, DoesNotChaseItsOwnOutput) {
  // The source contains the repository's new `copy` directory, so without the check the import
  // would go on into what it writes.
  EXPECT_THAT(fails("cd $ZEBROOT && zeb -Q import -m m copy V R"),
              HasSubstr("copy/copy: it is the directory being imported into"));
}

TEST_F(Import, TellsLoginfoTheEditedMessageAndEveryLine) {
  write("a", "");
  ok("zeb -Q import -m first proj V R1");
  // `sed 2d` drops the second line of the text sent to the filter, so the expected log goes from
  // `Update of` straight to a blank line. The filter is set up after the first import, which
  // therefore does not reach the log.
  write(repo("ZEBROOT/loginfo"), "^proj (echo %s; sed 2d) >$ZEBROOT/../log\n");
  write_script(home("editor"), "echo typed >$1");
  write("b/c", "");
  // A plain file where the directory `b` should go makes the import fail in part; loginfo must run
  // all the same and show the error, even under -Q.
  write(repo("proj/b"), "");
  EXPECT_EQ(run("zeb -Q -e ~/editor import proj V R2 R3").status, 1);
  EXPECT_EQ(ok("cat $SCRATCH/log"),
            "proj - Imported sources\nUpdate of $ZEBROOT/proj\n\nLog Message:\ntyped\n\nStatus:\n\n"
            "Vendor Tag:\tV\nRelease Tags:\tR2\n\t\tR3\n\t\t\nU proj/a\n"
            "zeb: ERROR: $ZEBROOT/proj/b is a file, should be a directory!\n\n"
            "No conflicts created by this import\n\n");
}

TEST_F(Import, ARealTreeComesOutOfCheckoutByteForByte) {
  if (!exists("/usr/include/linux")) GTEST_SKIP() << "the kernel's C headers are not installed";
  // -L copies what links point to, and `-I !` keeps the ignore list from leaving files out.
  ok("cp -pRL /usr/include/linux in && cd in && zeb -Q import -d -I ! -m m headers V R");
  // -ko leaves keyword strings as stored; expanding them would change the bytes.
  ok("zeb -Q checkout -ko -d out headers");
  const std::string sums = " && find . -name ZEB -prune -o -type f -exec sha256sum {} + | sort -k2";
  const std::string original = ok("cd in" + sums);
  // Guards against two empty lists, which would compare equal.
  EXPECT_THAT(original, HasSubstr("./types.h\n"));
  EXPECT_EQ(ok("cd out" + sums), original);
}

TEST_F(Import, WaitsForTheLockOfADirectory) {
  write("a", "");
  ok("mkdir -p $ZEBROOT/proj/#zeb.lock");
  // The reader waits for the message, checks that nothing is stored yet and removes the lock,
  // which lets the import finish. The pipeline has the status of its last part, so `waited`
  // decides the test.
  ok("zeb import -m m proj V R 2>&1 | { grep -q waiting && test ! -e $ZEBROOT/proj/a,v; "
     "waited=$?; rmdir $ZEBROOT/proj/#zeb.lock; exit $waited; }");
}

TEST_F(Import, SeesAChangeOfLineEndsInABinaryFileOnOs2) {
  use_os2_conventions();
  write("data", "a\n");
  ok("zeb import -kb -d -m m proj V R1");
  write("data", "a\r\n");
  // -kb is not repeated, so the mode has to come from the RCS file. A comparison as text would
  // take CRLF for LF and miss the change.
  ok("zeb import -d -m m proj V R2");
  EXPECT_EQ(ok("zeb -Q checkout -p proj/data"), "a\r\n");
}

}  // namespace
}  // namespace zeb
