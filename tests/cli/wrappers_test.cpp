/*
 * Runs zeb commands and checks what becomes of a keyword mode that it does not know, whether the
 * mode comes from a wrapper rule, from ZEB/Entries or from the RCS file. Rules and newly added
 * files with such a mode are refused before the repository gets them, while files already stored
 * there are read in a substitute mode with a warning. The local tests start from the repository
 * that the fixture's constructor initializes; the remote one runs its command through talk() and
 * then looks in `heard` for the requests that were sent.
 */
#include "support/peer.h"

namespace zeb {
namespace {

class WrapperModes : public CliTest {
 protected:
  WrapperModes() { ok("zeb init"); }
};

TEST_F(WrapperModes, AModeThatMinusKRefusesStopsImportBeforeAnythingIsWritten) {
  write("pic.gif", "GIF@\n");
  const std::string rule = "*.gif -k 'b@'\n";
  const struct {
    std::string origin;
    std::string command;
    std::string file;
  } ways[] = {
      {"-W", "zeb import -W \"*.gif -k 'b@'\"", ""},
      {"ZEBWRAPPERS", "ZEBWRAPPERS=\"*.gif -k 'b@'\" zeb import", ""},
      {".zebwrappers", "zeb import", ".zebwrappers"},
      {"$SCRATCH/home/.zebwrappers", "zeb import", home(".zebwrappers")},
      {"$ZEBROOT/ZEBROOT/zebwrappers", "zeb import", repo("ZEBROOT/zebwrappers")},
  };
  // An empty `file` marks a way that carries the rule in the command itself. A rule file is
  // removed before the next round, since a leftover could be the one that the next message names
  // as its origin.
  for (const auto& [origin, command, file] : ways) {
    if (!file.empty()) write(file, rule);
    EXPECT_EQ(fails(command + " -m m proj V R"),
              "zeb [import aborted]: invalid keyword mode `b@' in the wrapper for `*.gif' (from " +
                  origin + "); use kv, kvl, k, v, o or b\n");
    EXPECT_FALSE(exists(repo("proj"))) << origin;
    if (!file.empty()) ok("rm " + file);
  }
  // The same rule with a valid mode goes through, so it was the mode and not the form of the rule
  // that was refused.
  ok("zeb -Q import -W \"*.gif -k 'b'\" -m m proj V R");
  EXPECT_THAT(read(repo("proj/pic.gif,v")), HasSubstr("\nexpand   @b@;\n"));
}

TEST_F(WrapperModes, ImportChecksTheRulesOfEveryDirectoryBeforeItWritesAnything) {
  write("a", "a\n");
  write("sub/deeper/x.c", "x\n");
  write("sub/deeper/.zebwrappers", "*.c -k 'zz'\n");
  // The bad rule lies two levels below `a`, so an import that checked as it went could already
  // have stored `a`. That `proj` is missing shows the check comes first.
  EXPECT_EQ(fails("zeb import -m m proj V R"),
            "zeb [import aborted]: invalid keyword mode `zz' in the wrapper for `*.c' (from "
            "sub/deeper/.zebwrappers); use kv, kvl, k, v, o or b\n");
  EXPECT_FALSE(exists(repo("proj")));
  // A directory that the import passes by is none of its business.
  ok("zeb -Q import -I deeper -m m proj V R");
  EXPECT_EQ(ok("ls -R $ZEBROOT/proj"), "$ZEBROOT/proj:\na,v\nsub\n\n$ZEBROOT/proj/sub:\n");
}

TEST_F(WrapperModes, AddRefusesThemAndCommitRefusesOneThatAnEntryRecorded) {
  start_project({{"a", "one\n"}});
  write(".zebwrappers", "*.gif -k 'zz'\n");
  write("pic.gif", "GIF\n");
  EXPECT_THAT(fails("zeb add pic.gif"), HasSubstr("invalid keyword mode `zz'"));
  // grep exits with 1 when it counts no line, hence the `|| true`.
  EXPECT_EQ(ok("grep -c pic.gif ZEB/Entries || true"), "0\n");

  // As an older version recorded it.
  ok("rm .zebwrappers && zeb -Q add -kb pic.gif && sed -i 's|/-kb/|/-kb@/|' ZEB/Entries");
  EXPECT_EQ(fails("zeb -q commit -m m"),
            "zeb commit: cannot add file `pic.gif' with unknown keyword option `-kb@'\n"
            "zeb [commit aborted]: correct above errors first!\n");
  EXPECT_FALSE(exists(repo("proj/pic.gif,v")));

  // A version of RCS, as entries of long ago name one, asks for no mode.
  ok("sed -i 's|/-kb@/|/-V4/|' ZEB/Entries && zeb -Q commit -m m");
  // The entry's `-V4` is dropped by the commit, and no mode is stored in the RCS file.
  EXPECT_THAT(read("ZEB/Entries"), HasSubstr("/pic.gif/1.1/"));
  EXPECT_THAT(read("ZEB/Entries"), Not(HasSubstr("-V4")));
  EXPECT_THAT(read(repo("proj/pic.gif,v")), Not(HasSubstr("expand")));
}

TEST_F(WrapperModes, AFileThatHoldsAnUnknownModeIsReadAsKvUntilAdminSetsOne) {
  write("pic.gif", "$Revision$\n");
  ok("zeb -Q import -kb -m m proj V R && chmod u+w $ZEBROOT/proj/pic.gif,v && "
     "sed -i 's/^expand.*/expand   @zz@;/' $ZEBROOT/proj/pic.gif,v");
  cd(scratch());
  EXPECT_EQ(run("zeb -Q checkout proj"),
            (Outcome{0, "",
                     "zeb checkout: warning: $ZEBROOT/proj/pic.gif,v: unknown keyword mode "
                     "`-kzz'; using `-kkv'\n"}));
  // The file was imported with `b`, but kv is used in place of `zz`, so the keyword is expanded.
  EXPECT_EQ(read("proj/pic.gif"), "$Revision: 1.1.1.1 $\n");
  EXPECT_EQ(read("proj/ZEB/Entries").find("-kzz"), std::string::npos);

  cd("proj");
  ok("zeb -Q admin -kb pic.gif");
  // The mode set by admin now differs from that of the checkout, so update fetches the file again,
  // unexpanded.
  EXPECT_EQ(run("zeb -q update"), (Outcome{0, "U pic.gif\n"}));
  EXPECT_EQ(read("pic.gif"), "$Revision$\n");
}

TEST_F(WrapperModes, AnEntryWithAnUnknownModeGivesWayToTheFilesOwn) {
  write("pic.gif", "$Revision$\n");
  ok("zeb -Q import -kb -m m proj V R");
  cd(scratch());
  ok("zeb -Q checkout proj && sed -i 's|/-kb/|/-kzz/|' proj/ZEB/Entries");
  cd("proj");
  // A file that looks changed is compared in the file's own mode, and the warning names the entry.
  ok("touch -d 2020-01-01 pic.gif");
  // The substitute is `b`, from the RCS file, and not kv as in the test above.
  EXPECT_EQ(run("zeb -q update"),
            (Outcome{0, "U pic.gif\n",
                     "zeb update: warning: pic.gif: unknown keyword mode `-kzz'; using `-kb'\n"}));
  EXPECT_THAT(read("ZEB/Entries"), HasSubstr("/-kb/"));
  EXPECT_EQ(read("pic.gif"), "$Revision$\n");
}

using RemoteWrapperModes = RemoteTest;

TEST_F(RemoteWrapperModes, CommitRefusesAnAddedFileWhoseEntryHoldsAnUnknownModeButNotV4) {
  make_working_copy(remote_root(), {{"a", "old\n"}});
  write("n.gif", "GIF\n");
  // Revision 0 marks a file that is added but not yet committed.
  write("ZEB/Entries", read("ZEB/Entries") + "/n.gif/0/Initial n.gif/-kb@/\n");
  const Outcome outcome = talk("zeb -q commit -m m");
  EXPECT_EQ(outcome.status, 1);
  EXPECT_THAT(outcome.err, HasSubstr("cannot add file `n.gif' with unknown keyword option `-kb@'"));
  // The refusal comes before `ci` is sent, so the server is never asked to commit.
  EXPECT_THAT(heard.requests, Not(HasSubstr("ci\n")));

  ok("sed -i 's|/-kb@/|/-V4/|' ZEB/Entries");
  EXPECT_EQ(talk("zeb -q commit -m m").status, 0);
  EXPECT_THAT(heard.requests, HasSubstr("Entry /n.gif/0//-V4/\nModified n.gif\n"));
  EXPECT_THAT(heard.requests, EndsWith("ci\n"));
}

}  // namespace
}  // namespace zeb
