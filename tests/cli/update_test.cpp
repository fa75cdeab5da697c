/*
 * Checks how the update command brings a working copy up to date, merges, joins branches and
 * follows tags, above all that it never loses uncommitted text. The fixture plays two people: the
 * test edits files in proj, while a colleague commits from other, and an update in proj then has
 * to reconcile the two. Tests compare the letter printed for a file, the messages, the file's text
 * and often ZEB/Entries or a directory listing. Several damage an RCS file, an entry or the disk's
 * capacity first, and demand that the working file stay as it was.
 */
#include "base/strings.h"
#include "support/cli.h"

namespace zeb {
namespace {

using namespace std::string_literals;

/// The test works in `proj`, and a colleague in `other` beside it.
class Update : public CliTest {
 protected:
  void start_two_copies(const Files& files) const {
    start_project(files);
    // The cd holds for this one shell, so the test itself stays in proj.
    ok("cd .. && zeb -Q checkout -d other proj");
  }

  void colleague_commits(const std::string& changes) const {
    // The copy in other is not updated first, so changes to a file that proj has since committed
    // would fail the up-to-date check.
    ok("cd ../other && " + changes + " && zeb -Q commit -m theirs");
  }

  /// The colleague does so on the new branch `dev`.
  void colleague_branches(const std::string& changes) const {
    // The copy in other stays on dev from here on, so a test that also needs commits to the trunk
    // must make them beforehand.
    colleague_commits("zeb -Q tag -b dev && zeb -Q update -r dev && " + changes);
  }
};

// Edits to the first and last line lie far enough apart to merge cleanly; two different edits to
// one line clash.
constexpr const char* five_lines = "1\n2\n3\n4\n5\n";

TEST_F(Update, ReportsEachStateAndUnderDryRunChangesNothing) {
  start_two_copies({{"mod", ""}, {"new", ""}, {"lost", ""}, {"rem", ""}, {"dead", ""}});
  colleague_commits("echo 2 >new && zeb remove -f dead && touch born && zeb add born");
  // After this x.o is ignored by default and x.tmp through -I, while stray, which has no entry, is
  // listed with a question mark.
  ok("echo x >mod; rm lost; zeb remove -f rem; touch add stray x.o x.tmp; zeb add add");
  const Outcome expected{0, "A add\nU born\nU lost\nM mod\nU new\nR rem\n? stray\n",
                         "zeb update: warning: dead is not (any longer) pertinent\n"
                         "zeb update: warning: lost was lost\n"};

  // Full times and the entries are part of the snapshot, so even rewriting a file with the same
  // text would show.
  const std::string snapshot = "ls -lR --full-time . && cat ZEB/Entries";
  const std::string before = ok(snapshot);
  EXPECT_EQ(run("zeb -n -q update -I '*.tmp'"), expected);
  // -p prints the repository's text: mod and rem are empty there, so the 2 of new is the whole
  // output and the local x does not appear.
  EXPECT_EQ(ok("zeb -q update -p mod new rem"), "2\n");
  EXPECT_EQ(ok(snapshot), before);

  EXPECT_EQ(run("zeb -q update -I '*.tmp'"), expected);
  EXPECT_EQ(ok("ls | xargs; cat new"), "ZEB add born lost mod new stray x.o x.tmp\n2\n");
  // new is current after the real update, so it is no longer mentioned.
  EXPECT_EQ(ok("zeb -q update mod new"), "M mod\n");
}

TEST_F(Update, AnEntryWithABadVersionIsAnErrorOfItsFileAlone) {
  start_project({{"a", "a\n"}, {"b", "b\n"}});
  // The edited file gets a version that is no number, and b is deleted to show that the update
  // still goes on to other files.
  ok("echo more >>a && rm b && sed -i 's|^/a/[^/]*/|/a/x.y/|' ZEB/Entries");
  const std::string complaint = "invalid revision number `x.y' in the entry for a\n";
  EXPECT_EQ(
      run("zeb -q update"),
      (Outcome{1, "C a\nU b\n", "zeb update: " + complaint + "zeb update: warning: b was lost\n"}));
  EXPECT_EQ(run("zeb -q diff -r BASE"), (Outcome{1, "", "zeb diff: " + complaint}));
  EXPECT_EQ(fails("zeb -q commit -m m"), "zeb commit: " + complaint +
                                             "zeb commit: Up-to-date check failed for `a'\n"
                                             "zeb [commit aborted]: correct above errors first!\n");
  // Without a usable base there is nothing to merge from, so the edit stays untouched.
  EXPECT_EQ(read("a"), "a\nmore\n");
}

TEST_F(Update, AnEntryForARevisionThatIsGoneIsAnErrorOfItsFileAlone) {
  start_two_copies({{"a", "a\n"}, {"c", "c\n"}, {"d/b", "b\n"}});
  // a and c both have entries at 1.2, but a alone carries a further edit.
  ok("echo 2 >>a && echo 2 >>c && zeb -Q commit -m two && echo 3 >>a");
  // Deleting 1.2 leaves both entries naming a revision that is gone.
  ok("cd ../other && zeb -Q update && zeb -Q admin -o1.2 a && zeb -Q admin -o1.2 c && "
     "echo 2 >>d/b && zeb -Q commit -m theirs d/b");
  const std::string complaint = "revision `1.2' in the entry for a is not in `$ZEBROOT/proj/a,v'\n";
  EXPECT_EQ(run("zeb -q diff a"), (Outcome{1, "", "zeb diff: " + complaint}));
  // A diff against 1.1 does not need the lost revision: 1.1 has one line, and the 2 follows as the
  // second.
  EXPECT_THAT(run("zeb -q diff -r 1.1 c").out, HasSubstr("\ndiff -r1.1 c\n1a2\n> 2\n"));
  const Outcome status = run("zeb -q status a");
  EXPECT_THAT(status.out, HasSubstr("Status: Unresolved Conflict\n"));
  EXPECT_EQ(status.err, "zeb status: " + complaint);
  // c has no edit at stake, so it is simply replaced, whereas a has one and becomes a conflict.
  // d/b shows that later directories are still updated.
  EXPECT_EQ(run("zeb -q update"), (Outcome{1, "C a\nU c\nU d/b\n", "zeb update: " + complaint}));
  EXPECT_EQ(fails("zeb -q commit -m m"), "zeb commit: " + complaint +
                                             "zeb commit: Up-to-date check failed for `a'\n"
                                             "zeb [commit aborted]: correct above errors first!\n");
  EXPECT_EQ(read("a"), "a\n2\n3\n");
}

TEST_F(Update, MergesCleanlyAndInConflict) {
  start_two_copies({{"clean", five_lines}, {"clash", five_lines}, {"same", five_lines}});
  colleague_commits("sed -i s/1/theirs/ clean clash same");
  ok("sed -i s/5/mine/ clean; sed -i s/1/mine/ clash; sed -i s/1/theirs/ same");
  // A dry run does not carry out the merge, so it reports C for all three files, even for those
  // that will merge without conflict.
  EXPECT_EQ(run("zeb -n -q update"), (Outcome{1, "C clash\nC clean\nC same\n", ""}));

  const Outcome merged = run("zeb -q update");
  // A real merge ends with status 0 even though clash now has conflict markers; the status of 1
  // comes with the next update, below.
  EXPECT_EQ(merged.status, 0);
  EXPECT_THAT(merged.out, HasSubstr("between 1.1.1.1 and 1.2 into clash\nC clash\n"));
  EXPECT_THAT(merged.out, HasSubstr("\nM clean\n"));
  EXPECT_THAT(merged.out,
              EndsWith("same already contains the differences between 1.1.1.1 and 1.2\n"));
  EXPECT_THAT(merged.err, EndsWith("zeb update: conflicts found in clash\n"));
  EXPECT_EQ(read("clean"), "theirs\n2\n3\n4\nmine\n");
  EXPECT_EQ(read("clash"), "<<<<<<< clash\nmine\n=======\ntheirs\n>>>>>>> 1.2\n2\n3\n4\n5\n");
  // The text from before the merge is kept under the name of the revision it was based on.
  EXPECT_EQ(read(".#clash.1.1.1.1"), "mine\n2\n3\n4\n5\n");
  // History has one record per file, in the order clash, clean, same: C for the conflict and G for
  // a merge without one.
  EXPECT_EQ(ok("cut -c1 $ZEBROOT/ZEBROOT/history | tail -3 | xargs"), "C G G\n");

  // Editing the file is not enough to settle a conflict while the markers are still in it. Once
  // they are gone, clash counts as an ordinary edit.
  EXPECT_EQ(run("echo more >>clash; zeb -q update"), (Outcome{1, "C clash\nM clean\n", ""}));
  EXPECT_EQ(ok("echo resolved >clash; zeb -q update"), "M clash\nM clean\n");
  // A plus in an entry marks an open conflict, so it must have been cleared.
  EXPECT_THAT(read("ZEB/Entries"), Not(HasSubstr("+")));
}

TEST_F(Update, MergesAndJoinsKeepAChangeInARunOfEqualLines) {
  // Theirs makes the third b of the run a c; mine makes the first a a b, ten lines before. In
  // `short`, theirs deletes one x of three, and mine makes the first a w.
  start_two_copies(
      {{"updated", "b\n1\na\n2\na\na\na\nb\nb\nb\nb\na\n3\n"}, {"short", "x\nx\nx\n"}});
  // The copies start with equal text, so the same edits can be tried once through a plain update
  // and once through -j.
  colleague_commits("cp updated joined && cp short short_joined && zeb add joined short_joined");
  ok("zeb -Q update");
  // The trunk's edits have to come first, because the next call moves the colleague's copy to dev.
  colleague_commits("sed -i 10s/b/c/ updated && sed -i 1d short");
  colleague_branches("sed -i 10s/b/c/ joined && sed -i 1d short_joined");
  ok("sed -i 3s/a/b/ updated joined && sed -i 1s/x/w/ short short_joined");

  const std::string both = "b\n1\nb\n2\na\na\na\nb\nb\nc\nb\na\n3\n";
  const Outcome merged =
      run("zeb -q update updated short && zeb -q update -j dev joined short_joined");
  EXPECT_THAT(merged.out, HasSubstr("\nM updated\n"));
  EXPECT_THAT(merged.out, HasSubstr("\nM short\n"));
  EXPECT_EQ(merged.err, "");
  EXPECT_EQ(read("updated"), both);
  EXPECT_EQ(read("joined"), both);
  // Three x less the one they deleted, with my w in place of the first, leaves w and x in each
  // file.
  EXPECT_EQ(read("short") + read("short_joined"), "w\nx\nw\nx\n");
}

TEST_F(Update, MergesAndJoinsKeepTheLinesAroundALineThatOneSideMoved) {
  // Theirs appends two }; mine moves END, the one line that each version holds once, to the
  // front. Neither lost: both, or a conflict.
  const std::string older = "}\n}\nEND\n}\n";
  start_two_copies({{"updated", older}});
  colleague_commits("cp updated joined && zeb add joined");
  ok("zeb -Q update");
  colleague_commits("printf '}\\n}\\n' >>updated");
  colleague_branches("printf '}\\n}\\n' >>joined");
  // My version has END and three closing braces; with the two appended ones a clean result must
  // have five.
  ok("printf 'END\\n}\\n}\\n}\\n' | tee updated >joined");

  const Outcome merged = run("zeb -q update updated; zeb -q update -j dev joined");
  // That message would mean that their two braces were taken for lines already in my file.
  EXPECT_THAT(merged.out, Not(HasSubstr("already contains")));
  for (const char* file : {"updated", "joined"}) {
    const std::string text = read(file);
    EXPECT_TRUE(text == "END\n}\n}\n}\n}\n}\n" || text.find("<<<<<<< ") != std::string::npos)
        << file << text;
  }
}

TEST_F(Update, LeavesEditsAloneThatHaveNothingToMergeWith) {
  start_two_copies({{"edited", "1\n"}});
  // edited is changed here but removed there, and twin is added there but unknown here, so in
  // neither case is there a common base.
  colleague_commits("zeb remove -f edited && echo theirs >twin && zeb add twin");
  EXPECT_EQ(run("echo mine | tee edited >twin; zeb -q update"),
            (Outcome{1, "C edited\nC twin\n",
                     "zeb update: conflict: edited is modified but no longer in the repository\n"
                     "zeb update: move away twin; it is in the way\n"}));
  EXPECT_EQ(read("edited") + read("twin"), "mine\nmine\n");
}

TEST_F(Update, AFatalErrorLeavesTheWorkingFileInPlace) {
  start_two_copies({{"f", "old\n"}});
  colleague_commits("echo new >f");
  // Cutting f,v off at the new text makes reading it a fatal error in the middle of the update.
  ok("sed -i '/^@new/,$d' $ZEBROOT/proj/f,v");
  fails("zeb update");
  // The listing would also show a temporary file left in the directory or in ZEB.
  EXPECT_EQ(ok("cat f; ls -A . ZEB | xargs"), "old\n.: ZEB f ZEB: Entries Repository Root\n");
}

TEST_F(Update, AFullDiskLeavesNoHalfBackupBeside) {
  start_two_copies({{"f", "old\n"}});
  colleague_commits("echo new >>f");
  const std::string mine(100'000, 'x');
  write("f", mine + "\n");
  // The limit of 16 blocks is far less than the 100001 bytes of f, so copying it to a backup
  // breaks off partway.
  EXPECT_THAT(fails("trap '' XFSZ; ulimit -f 16; zeb -Q update"), HasSubstr("for copying"));
  EXPECT_EQ(ok("ls -A | xargs"), "ZEB f\n");
  // EXPECT_TRUE keeps a failure from printing both long texts.
  EXPECT_TRUE(read("f") == mine + "\n");
}

TEST_F(Update, AFileThatIsNoRcsFileIsNeverTakenForOneThatIsGone) {
  start_project({{"f", "mine\n"}});
  // An emptied f,v still exists, so the file must not be treated like one removed from the
  // repository, whose entry would be dropped.
  ok("echo edited >f; chmod u+w $ZEBROOT/proj/f,v; : >$ZEBROOT/proj/f,v");
  for (const char* command : {"update", "status", "commit -m m"}) {
    const Outcome outcome = run(std::string("zeb -q ") + command);
    EXPECT_EQ(outcome.status, 1) << command;
    EXPECT_THAT(outcome.err, HasSubstr("proj/f,v' does not appear to be a valid rcs file"));
  }
  // The edit, the one entry and the empty f,v are all as they were: no command tried to repair or
  // rewrite anything.
  EXPECT_EQ(ok("cat f; grep -c /f/ ZEB/Entries; wc -c <$ZEBROOT/proj/f,v"), "edited\n1\n0\n");
}

TEST_F(Update, AFileWhoseHeadIsNotWhereItsRevisionsStartIsDamaged) {
  start_project({{"f", "one\n"}});
  ok("echo two >>f && zeb -Q commit -m two && chmod u+w $ZEBROOT/proj/f,v");
  const std::string sound = read(repo("proj/f,v"));
  // RCS stores the head whole and earlier trunk revisions as edits that lead back from it. With
  // 1.1 as the head there is no way to 1.2, and abc names no revision to start from.
  for (const auto& [head, damage] : std::vector<std::pair<std::string, std::string>>{
           {"1.1", "some revisions cannot be reached from the head"},
           {"abc", "its head abc is no revision of it"},
       }) {
    write(repo("proj/f,v"), replace_all(sound, "head\t1.2;", "head\t" + head + ";"));
    // The text stored for 1.1 is an edit script, which none of them may take for the file.
    for (const char* command : {"zeb update", "zeb update -r 1.1", "zeb status", "zeb annotate",
                                "cd .. && zeb checkout -p proj/f"}) {
      const Outcome outcome = run(command);
      EXPECT_EQ(outcome.status, 1) << command;
      EXPECT_EQ(outcome.out, "") << command;
      EXPECT_THAT(outcome.err,
                  EndsWith(" aborted]: invalid rcs file $ZEBROOT/proj/f,v: " + damage + "\n"))
          << command;
    }
  }
  EXPECT_EQ(read("f"), "one\ntwo\n");
}

TEST_F(Update, AFileThatCannotBeMergedSurvivesInItsBackups) {
  // A zero byte, CR LF, a keyword and a byte outside ASCII would each betray a conversion. The
  // suffix s keeps the text from ending at the zero byte.
  const std::string bytes = "\0\r\n$Id$\xff"s;
  write(home(".zebwrappers"), "*.bin -k 'b'\n");
  // The rule for *.bin comes from the home directory and the one for copy from a file in the
  // project, so both sources are tested.
  start_two_copies({{"f.bin", bytes}, {"copy", "1\n"}, {".zebwrappers", "copy -m 'COPY'\n"}});
  EXPECT_EQ(read("f.bin"), bytes);
  colleague_commits("echo theirs | tee -a f.bin >>copy");

  // The files cannot be merged, so the repository's revision takes the name f.bin and my text
  // moves to a backup named after its base, 1.1.1.1.
  EXPECT_EQ(run("echo mine | tee f.bin >copy; zeb -q update f.bin"),
            (Outcome{0, "U f.bin\nC f.bin\n",
                     "zeb update: nonmergeable file needs merge\n"
                     "zeb update: revision 1.2 from repository is now in f.bin\n"
                     "zeb update: file from working directory is now in .#f.bin.1.1.1.1\n"}));
  EXPECT_EQ(read("f.bin"), bytes + "theirs\n");
  // With the backup moved back, my text counts as an edit of 1.2, since the entry has already
  // advanced.
  EXPECT_EQ(ok("mv .#f.bin.1.1.1.1 f.bin; zeb -q update"), "U copy\nC copy\nM f.bin\n");

  // The first join sets my text aside as .#f.bin.1.2. The second needs the same name, so the older
  // backup is renamed with .~1~ and not overwritten.
  ok("zeb update -j 1.2 -j 1.1 f.bin && zeb update -j 1.2 -j 1.1.1.1 f.bin");
  EXPECT_EQ(read("f.bin"), bytes);
  EXPECT_EQ(read(".#f.bin.1.2.~1~"), "mine\n");
}

TEST_F(Update, ABackupMovedBackIsAnEditWhateverRanInBetween) {
  write(home(".zebwrappers"), "*.bin -k 'b'\n");
  start_two_copies({{"f.bin", "1\n"}});
  colleague_commits("echo 2 >f.bin");
  // Within a second, as in any script: the backup then has the same stamp as the file was given.
  ok("echo mine >f.bin && zeb -Q update f.bin && zeb -Q status >/dev/null && "
     "mv .#f.bin.1.1.1.1 f.bin");
  EXPECT_EQ(ok("zeb -q update"), "M f.bin\n");
  colleague_commits("echo 3 >f.bin");
  EXPECT_EQ(ok("zeb -q update"), "U f.bin\nC f.bin\n");
  // The base in the name is 1.2 now, because the first update moved the entry on even though my
  // text came back.
  EXPECT_EQ(read(".#f.bin.1.2"), "mine\n");
}

TEST_F(Update, TagsStickUntilTheyAreResetAndNewDirectoriesInheritThem) {
  start_two_copies({{"f", "$Name$\n"}, {"d/g", "1\n"}});
  colleague_commits("echo 2 >d/g && touch late && zeb add late");
  ok("rm -r d; zeb update -r start");
  // ZEB/Tag starts with N for a tag on a plain revision, T for a branch and D for a date. The
  // recreated d takes the setting of its parent, so g comes back with its old text 1.
  EXPECT_EQ(ok("zeb -q update -d; cat d/g ZEB/Tag d/ZEB/Tag"), "U d/g\n1\nNstart\nNstart\n");
  // The keyword is filled in with the sticky tag when the file is fetched again.
  EXPECT_EQ(ok("rm f; zeb -Q update; cat f"), "$Name: start $\n");

  // late did not exist at start, so it arrives only when -A clears the tag, which also deletes
  // both Tag files.
  EXPECT_EQ(ok("zeb -q update -A"), "U late\nU d/g\n");
  EXPECT_FALSE(exists("ZEB/Tag") || exists("d/ZEB/Tag"));
  EXPECT_EQ(ok("zeb -q update -r vendor; cat ZEB/Tag"), "U d/g\nTvendor\n");
  // -kk keeps the keyword in its bare form.
  EXPECT_EQ(ok("zeb -Q update -D 2002-01-01 -kk; cat f ZEB/Tag"), "$Name$\nD2002.01.01.00.00.00\n");
  EXPECT_EQ(fails("zeb update -r typo"), "zeb [update aborted]: no such tag typo\n");
  EXPECT_THAT(fails("zeb update -ja -jb -jc"), EndsWith("only two -j options can be specified\n"));
}

TEST_F(Update, AnEmptyTagIsRefusedUnlessADateFollowsInAJoin) {
  start_project({{"a", "a\n"}});
  for (const std::string command : {"update -r ''", "checkout -r '' proj", "commit -r '' -m m",
                                    "diff -r ''", "tag -r '' T", "update -j ''"}) {
    // The word before the first space is the command's name, as it appears in the message.
    EXPECT_EQ(fails("zeb " + command), "zeb [" + command.substr(0, command.find(' ')) +
                                           " aborted]: tag `' must start with a letter\n");
  }
  EXPECT_FALSE(exists("ZEB/Tag"));
  // Here the empty tag is followed by a date, so the join goes through. The commit below shows
  // that a stayed on the trunk, going from 1.1 to 1.2.
  EXPECT_EQ(ok("echo more >>a; zeb -q update -j :now"), "M a\n");
  EXPECT_THAT(ok("zeb commit -m m"), HasSubstr("new revision: 1.2; previous revision: 1.1\n"));
}

TEST_F(Update, SaysWhereAnAdditionOrRemovalCannotFollowToAnotherLine) {
  start_two_copies({{"a", "a\n"}});
  colleague_branches("echo 2 >>a && touch new && zeb add new");
  // new exists on dev alone, and its removal is pending there when the copy goes back to the
  // trunk.
  ok("zeb -Q update -r dev && rm new && zeb -Q remove new");
  EXPECT_EQ(run("zeb -q update -A"),
            (Outcome{0, "U a\n", "zeb update: warning: new is not (any longer) pertinent\n"}));
  EXPECT_THAT(read("ZEB/Entries"), Not(HasSubstr("/new/")));

  // Now the pending changes are on the trunk: a is removed and new is added, while dev has a
  // changed a and a new of its own.
  ok("rm a && zeb -Q remove a && touch new && zeb -Q add new");
  const Outcome conflicts{1, "C a\nC new\n",
                          "zeb update: conflict: removed a was modified by second party\n"
                          "zeb update: conflict: new has been added, but already exists\n"};
  EXPECT_EQ(run("zeb -q update -r dev"), conflicts);
  // The sticky tag dev remains after the failed update, so the conflicts are reported again until
  // -A leads back to the trunk.
  EXPECT_EQ(run("zeb -q update"), conflicts);
  // Both pending changes came through the conflicts unharmed.
  EXPECT_EQ(ok("zeb -q update -A"), "R a\nA new\n");
}

TEST_F(Update, BuildsAndPrunesDirectoriesButKeepsWhatIsUncommitted) {
  start_two_copies({{"empty/deep/f", ""}, {"removing/f", ""}, {"stray/f", ""}});
  colleague_commits(
      "zeb remove -f empty stray && mkdir stray/new && zeb add stray/new && "
      "touch stray/new/f && zeb add stray/new/f");
  // removing holds a scheduled removal, and stray holds x.o, an ignored file that is unknown to
  // the repository.
  ok("zeb remove -f removing; touch stray/x.o");
  // empty and its subdirectory are pruned, but the other two hold something uncommitted and stay,
  // along with their entries.
  EXPECT_EQ(ok("zeb -q update -P; find * -name ZEB -prune -o -print | xargs"),
            "R removing/f\nremoving stray stray/x.o\n");
  EXPECT_EQ(read("ZEB/Entries"), "D/removing////\nD/stray////\n");

  // A dry run cannot create the directory, so it announces it and passes it by.
  EXPECT_THAT(run("zeb -n update -d").err, HasSubstr("New directory `stray/new' -- ignored\n"));
  EXPECT_EQ(ok("zeb -q update -d stray/new"), "U stray/new/f\n");
  EXPECT_EQ(ok("rm stray/new/f; zeb -q update stray"), "U stray/new/f\n");
}

TEST_F(Update, JoinsABranchBackInItsOwnWorkingCopyWithoutPauses) {
  start_two_copies({{"changed", five_lines}, {"removed", ""}});
  colleague_branches(
      "sed -i s/1/dev/ changed; zeb remove -f removed; echo new >added; zeb add added");
  ok("sed -i s/5/trunk/ changed && zeb commit -m trunk");

  cd("../other");
  // The commit follows the join at once, so files written within the same second must still be
  // recognized as changed. The redirections leave the output of the middle command alone.
  EXPECT_EQ(ok("zeb -Q update -A -j dev >/dev/null && zeb -nq update && zeb -Q commit -m join >&2"),
            "A added\nM changed\nR removed\n");
  cd("../proj");
  EXPECT_EQ(ok("zeb -q update; ls | xargs; cat added changed"),
            "U added\nU changed\nZEB added changed\nnew\ndev\n2\n3\n4\ntrunk\n");
}

TEST_F(Update, AJoinDestroysNothingUncommitted) {
  start_two_copies({{"edited", "1\n"}, {"removed", "1\n"}, {"clash", "1\n"}});
  // Together with my changes below, this gives five clashes: a removed file edited here, an edited
  // file removed here, two edits, two additions, and an addition over a file without an entry.
  colleague_branches(
      "zeb remove -f edited; echo dev | tee removed clash added >stray; zeb add added stray");
  ok("echo mine | tee edited clash added >stray; zeb add added; zeb remove -f removed");

  const std::string before = ok("ls -lA --full-time");
  fails("zeb -n update -j dev");
  // Even the times must be unchanged after the dry run.
  EXPECT_EQ(ok("ls -lA --full-time"), before);

  const std::string messages = fails("zeb update -j dev");
  for (const char* message :
       {"file added exists, but has been added in revision dev\n",
        "file edited is locally modified, but has been removed in revision dev\n",
        "file removed is present in revision dev\n", "move away stray; it is in the way\n"}) {
    EXPECT_THAT(messages, HasSubstr(message));
  }
  // clash is the one file that gets merged, so my text is looked for in its backup; the others
  // were left alone.
  EXPECT_EQ(ok("cat edited added stray .#clash.1.1.1.1"), "mine\nmine\nmine\nmine\n");
  EXPECT_EQ(run("zeb -q update").out, "A added\nC clash\nM edited\nR removed\n? stray\n");
}

TEST_F(Update, AFileThatAJoinAddsCannotBeCommittedIntoARelease) {
  start_two_copies({{"old", "1\n"}});
  colleague_branches("echo dev >new; zeb add new");
  // The working copy is at start, which names a fixed revision and not a branch, so the new file
  // has no line to be committed to.
  EXPECT_EQ(ok("zeb -q update -r start -j dev"), "U new\n");
  EXPECT_THAT(fails("zeb commit -m joined"), HasSubstr("`start' for file `new' is not a branch"));
}

TEST_F(Update, AJoinThatFailsIsAnErrorAndKeepsTheFile) {
  start_two_copies({{"f", "old\n"}});
  colleague_commits("echo new >f");
  // Cutting f,v off at the first text leaves the list of revisions but no contents, so 1.2 is
  // found and then cannot be read.
  ok("zeb update -kb -r 1.1 f && sed -i '/^text$/,$d' $ZEBROOT/proj/f,v");
  EXPECT_THAT(fails("zeb update -j 1.2 f"), HasSubstr("could not merge revision 1.2 of f\n"));
  EXPECT_EQ(read("f"), "old\n");
}

TEST_F(Update, SeesAnEditInTheSecondOfACheckOut) {
  start_project({{"f", "0\n"}});
  // The texts have equal length and are written within about a second, so neither size nor a time
  // in whole seconds gives an edit away. The second half repeats this for a file that update
  // restored.
  EXPECT_EQ(ok("echo 1 >f && zeb -Q commit -m one >&2 && cd .. && zeb -Q checkout -d new proj && "
               "cd new && echo 2 >f && zeb -q update && "
               "rm f && zeb -Q update && echo 3 >f && zeb -q update"),
            "M f\nM f\n");
}

TEST_F(Update, CarriesOddNamesAndKeepsScriptsExecutable) {
  const std::string script = "#!/bin/sh\n"s + five_lines;
  Files files;
  // The names differ by case alone, look like an option, or contain a space, a quote or a letter
  // outside ASCII.
  for (const char* name : {"Makefile", "makefile", "-n", "a b", "it's", "é"}) files[name] = script;
  start_two_copies(files);
  colleague_commits("for f in ./*; do [ -d \"$f\" ] || echo \"$f\" >>\"$f\"; done");
  // Three of the files get an edit near the top while the colleague appended a line, so they are
  // merged and the others replaced.
  ok("sed -i s/1/mine/ -- -n 'a b' makefile && zeb update");
  for (const auto& [name, text] : files) {
    EXPECT_THAT(read(name), EndsWith("5\n./" + name + "\n"));
    // The owner's rights must survive both ways of writing the file.
    EXPECT_EQ(permissions(name) & 0700, 0700) << name;
  }
  EXPECT_EQ(ok("zeb -q update"), "M -n\nM a b\nM makefile\n");
}

TEST_F(Update, UnderOs2ConventionsLinesEndInCrLfOnDiskOnly) {
  use_os2_conventions();
  start_two_copies({{"Text", "1\r\n2\r\n3\r\n"}});
  colleague_commits("sed -i s/1/theirs/ Text");
  // sed leaves the CR at the end of the changed line, so the file stays in disk form until the
  // commit converts it.
  ok("sed -i s/3/mine/ Text && zeb update && zeb commit -m merged");
  EXPECT_EQ(read("Text"), "theirs\r\n2\r\nmine\r\n");
  EXPECT_THAT(read("ZEB/Entries"), EndsWith("\r\n"));
  // The stored text has bare LF, so a copy under other conventions reads the same lines.
  EXPECT_THAT(read(repo("proj/Text,v")), HasSubstr("@theirs\n2\nmine\n@"));
  EXPECT_THAT(read(repo("proj/Text,v")), Not(HasSubstr("\r")));
}

}  // namespace
}  // namespace zeb
