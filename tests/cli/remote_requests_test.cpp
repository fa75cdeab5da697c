/*
 * Pins down, byte for byte where possible, what the client sends for its commands. The fixture
 * sets up one changed and one unchanged file, and the constants describe them in the protocol's
 * words, so an expected conversation is put together from the same few pieces. requests() runs a
 * command that must succeed and returns what was sent after the opening exchange; tests of
 * refusals call talk() and look at the outcome themselves. Working copies last for a whole test,
 * so commands within one see what earlier ones left behind.
 */
#include "support/peer.h"

namespace zeb {
namespace {

// A word is not split at line feeds, so a caller who wants an `Argumentx` continuation has to
// write it into the word.
std::string arguments(const Arguments& words) {
  std::string lines;
  for (const std::string& word : words) lines += "Argument " + word + "\n";
  return lines;
}

// A working copy in which `a` is changed and `sub/b` is not, and how it is described.
const std::string root_top = "Directory .\n/repo\n";
const std::string top = "Directory .\n/repo/proj\n";
const std::string entry_a = top + "Entry /a/1.1///\n";
// Contents follow their mode and a length in bytes: `new\n` is 4.
const std::string contents_a = entry_a + "Modified a\nu=rw,g=r,o=r\n4\nnew\n";
// Used for commands that need to know that the file has changed but not what it holds.
const std::string name_a = entry_a + "Is-modified a\n";
const std::string sub = "Directory sub\n/repo/proj/sub\nEntry /b/1.1///\nUnchanged b\n";
const std::string date = "-D '1997-03-05 14:07:09'";
// The client rewrites a date with the month first, a two-digit year, no leading zeros and an
// explicit GMT.
const std::string sent_date = arguments({"-D", "3/5/97 14:7:9 GMT"});

class RemoteRequestsTest : public RemoteTest {
 protected:
  RemoteRequestsTest() {
    make_working_copy(remote_root(), {{"a", "old\n"}, {"sub/b", "b\n"}});
    // Written after the working copy is made, so `a` differs from its entry while `sub/b` still
    // matches.
    write("a", "new\n");
  }

  /// What a command sends after the opening exchange.
  std::string requests(const std::string& command, const Script& script = {}) {
    const Outcome outcome = talk(command, script);
    // Reports the command and its whole outcome, since the requests alone rarely show why it
    // failed.
    EXPECT_EQ(outcome.status, 0) << "$ " << command << "\n" << outcome;
    return heard.requests;
  }
};

TEST_F(RemoteRequestsTest, EveryCommandSendsItsOptionsItsFilesAndItsName) {
  // Options go out in the client's own order, not as typed: `watch add -a commit -a edit` sends
  // `edit` first. Some are changed on the way: a second line of a log message becomes `Argumentx`,
  // and `checkout -p` adds the global option -n and skips the expansion of modules. `remove -f`
  // deletes the file before describing it, so only the entry is sent.
  const std::vector<std::pair<std::string, std::string>> commands = {
      {"admin -q -m1.1:'a b' -ko -L -nrel:1.1 -c'# ' a",
       arguments({"-c# ", "-L", "-q", "-ko", "-m1.1:a b", "-nrel:1.1", "a"}) + name_a + "admin\n"},
      {"annotate -f -l -r rel " + date,
       arguments({"-l", "-f", "-r", "rel"}) + sent_date + name_a + "annotate\n"},
      {"checkout -jx -r rel -ko -d dir -P -N -A -f -l -n mod",
       arguments({"mod"}) + root_top + "expand-modules\n" +
           arguments({"-n", "-l", "-f", "-A", "-N", "-P", "-d", "dir", "-ko", "-r", "rel", "-j",
                      "x", "mod"}) +
           root_top + "co\n"},
      {"checkout -p " + date + " mod", "Global_option -n\n" + arguments({"-n", "-p", "-N", "-P"}) +
                                           sent_date + arguments({"mod"}) + root_top + "co\n"},
      {"checkout -c", arguments({"-N", "-c"}) + root_top + "co\n"},
      {"commit -n -m 'one\ntwo'",
       "Argument -m\nArgument one\nArgumentx two\n" + arguments({"-n", "a"}) + contents_a + "ci\n"},
      {"commit -f -m text -r 2.0 sub/b",
       arguments({"-m", "text", "-l", "-f", "-r", "2.0", "sub/b"}) +
           replace_all(sub, "Unchanged b\n", "Modified b\nu=rw,g=r,o=r\n2\nb\n") + top + "ci\n"},
      {"diff -N -u -I 'a b' -kk -r rel",
       arguments({"-N", "-u", "-Ia b", "-kk", "-r", "rel"}) + contents_a + sub + top + "diff\n"},
      {"diff -l -r rel " + date, arguments({"-l", "-r", "rel"}) + sent_date + name_a + "diff\n"},
      {"editors -l", arguments({"-l"}) + name_a + "editors\n"},
      {"export -r rel mod", arguments({"mod"}) + root_top + "expand-modules\n" +
                                arguments({"-N", "-r", "rel", "mod"}) + root_top + "export\n"},
      {"history -w -l -a -X log -n one -m mod -m two -p dir -u you -t rel file",
       arguments({"-a", "-l",  "-w", "-X",  "log", "-p",  "dir", "-f",  "file", "-m",   "mod",
                  "-n", "one", "-n", "two", "-t",  "rel", "-u",  "you", "-z",   "+0000"}) +
           "history\n"},
      {"history -x MA -z EST " + date,
       sent_date + arguments({"-x", "MA", "-z", "EST"}) + "history\n"},
      {"init", "init /repo\n"},
      {"log -N -d '<1 day ago' -s Exp -r1.1 a",
       arguments({"-N", "-d", "<1 day ago", "-s", "Exp", "-r1.1", "a"}) + name_a + "log\n"},
      {"rdiff -u -s -f -l -ko -r rel " + date + " mod",
       arguments({"-l", "-f", "-s", "-u", "-r", "rel"}) + sent_date + arguments({"-ko", "mod"}) +
           "rdiff\n"},
      {"-Q release sub", "Global_option -q\nGlobal_option -Q\nnoop\nArgument sub\nrelease\nnoop\n"},
      {"rtag -a -n -F -b -l -f -r rel new mod",
       arguments({"-f", "-l", "-b", "-F", "-n", "-a", "-r", "rel", "new", "mod"}) + "rtag\n"},
      {"status -v", arguments({"-v"}) + contents_a + sub + top + "status\n"},
      {"tag -F -b -c -l -f " + date + " new",
       arguments({"-f", "-l", "-c", "-b", "-F"}) + sent_date + "Argument new\n" + name_a + "tag\n"},
      {"tag -d old sub", arguments({"-d", "old", "sub"}) + sub + top + "tag\n"},
      {"update -W \"*.png -k 'b'\" -jx -jy:today -kk -r rel -P -A -f -d -l",
       arguments({"-l", "-d", "-f", "-A", "-P", "-r", "rel", "-kk", "-j", "x", "-j", "y:today",
                  "-W", "*.png -k 'b'", "-u"}) +
           contents_a + "update\n"},
      {"watch on -l", arguments({"-l"}) + name_a + "watch-on\n"},
      {"watch off a", arguments({"a"}) + name_a + "watch-off\n"},
      {"watch add -a commit -a edit a",
       arguments({"-a", "edit", "-a", "commit", "a"}) + name_a + "watch-add\n"},
      {"watch remove -a none a", arguments({"-a", "none", "a"}) + name_a + "watch-remove\n"},
      {"watchers", name_a + sub + top + "watchers\n"},
      {"remove -f -l a", arguments({"-l", "a"}) + entry_a + "remove\n"},
  };
  // The commands share one working copy, so the order of the table matters: `remove -f` comes last
  // because it deletes `a`, which most of the others describe as changed.
  for (const auto& [command, expected] : commands) {
    EXPECT_EQ(requests("zeb " + command), expected) << "$ zeb " << command;
  }
}

TEST_F(RemoteRequestsTest, AddAndImportTakeKeywordModesFromTheServerAndTheDirectory) {
  // The server supplies the mode for `*.png`, while the file in `dir` supplies the one for
  // `*.txt`; both must show up as `Kopt` lines.
  const Script wrappers{.answers = {"Wrapper-rcsOption *.png -k 'b'\nok\n"}};
  const std::string asking = "wrapper-sendme-rcsOptions\n";
  write("x.png", "");
  write("dir/.zebwrappers", "*.txt -k 'o'\n");
  // The unusual mode is there to be seen in the import, as `u=rwx,g=,o=`.
  write("dir/y.txt", "y\n", 0700);
  // `x.png` is announced without contents. Adding a directory does not add what is in it, so its
  // files are only reported as questionable.
  EXPECT_EQ(requests("zeb add -m why x.png dir", wrappers),
            asking + arguments({"-m", "why"}) + top + arguments({"x.png", "dir"}) +
                "Kopt -kb\nIs-modified x.png\nDirectory dir\n/repo/proj/dir\n"
                "Questionable .zebwrappers\nQuestionable y.txt\n" +
                top + "add\n");
  EXPECT_EQ(read("dir/ZEB/Repository"), "/repo/proj/dir\n");

  const std::string target = "Directory .\n/repo/new\n";
  // The -I patterns keep `a`, `sub` and `.zebwrappers` out, which leaves `x.png` and `dir/y.txt`.
  // The message gains a final line feed, hence the empty `Argumentx`, and the branch 1.1.1 is sent
  // although the command does not name one.
  EXPECT_EQ(requests("zeb import -d -m why -I 'a sub .zeb*' new vendor start", wrappers),
            asking +
                arguments({"-d", "-b", "1.1.1", "-m", "why\nArgumentx ", "-W", "*.png -k 'b'",
                           "new", "vendor", "start"}) +
                target + "Kopt -kb\nModified x.png\nu=rw,g=r,o=r\n0\n" +
                "Directory dir\n/repo/new/dir\nKopt -ko\nModified y.txt\nu=rwx,g=,o=\n2\ny\n" +
                target + "import\n");
}

TEST_F(RemoteRequestsTest, NotificationsAreSentUntilTheServerConfirmsThem) {
  // Time, host and directory vary from run to run, so this is a regular expression. `%c` stands
  // for the kind of notice, E or U, and `%s` for the watches, which an unedit leaves empty.
  const std::string notification = "Notify a\n%c\t[^\t]* GMT\t[^\t]*\t[^\t]*/work\t%s\n";
  const auto matching = [](std::string pattern) { return ::testing::MatchesRegex(pattern); };
  const std::string edit = replace_all(replace_all(notification, "%c", "E"), "%s", "EUC");
  const std::string unedit = replace_all(replace_all(notification, "%c", "U"), "%s", "");
  const std::string notified = "Notified ./\n/repo/proj/a\n";

  EXPECT_THAT(requests("zeb edit a"), matching(top + edit + "noop\n"));
  // Nothing confirmed the first notice, so the next command sends it again, whatever that command
  // is. MatchesRegex() must match the whole text, hence the `.*` at both ends.
  EXPECT_THAT(requests("zeb editors -l"), matching(".*" + edit + "Entry .*"));
  // Two notices are pending now, and two confirmations are needed before the file that stores them
  // goes away.
  EXPECT_THAT(requests("zeb unedit a", {.answers = {notified + notified + "ok\n"}}),
              matching(top + edit + unedit + "noop\n"));
  EXPECT_FALSE(exists("ZEB/Notify"));

  // The confirmation names `../`, so it must clear the notice stored in the parent and not look
  // for one in `sub`.
  requests("cd sub && zeb edit ../a", {.answers = {"Notified ../\n/repo/proj/a\nok\n"}});
  EXPECT_FALSE(exists("ZEB/Notify"));
}

TEST_F(RemoteRequestsTest, TheStateOfADirectoryTravelsAsFarAsTheServerTakesIt) {
  cd("sub");
  // This file is empty: its existence alone yields `Static-directory`.
  write("ZEB/Entries.Static", "");
  // The carriage return must not reach the server, and of the two lines in the next file only the
  // first is sent.
  write("ZEB/Tag", "Trel\r\n");
  write("ZEB/Checkin.prog", "in\nmore\n");
  write("ZEB/Update.prog", "up");
  // Both entries record a merge with a time after the plus sign. The file `b` still has that time
  // and is sent as `+=`; `lost` has no file and is sent as `+modified`.
  write("ZEB/Entries",
        "/b/1.2/Result of merge+Sun Sep  9 01:46:40 2001/-kb/Trel\n"
        "/lost/1.2/Result of merge+Sun Sep  9 01:46:40 2001//D97.01.02.03.04.05\n");
  // A file without an entry is reported to the server, but `ignored.o` matches the ignored names
  // and must not appear.
  write("stray", "");
  write("ignored.o", "");
  const std::string here = "Directory .\n/repo/proj/sub\n";
  const std::string b = "Entry /b/1.2/+=/-kb/Trel\n";
  const std::string lost = "Entry /lost/1.2/+modified//D97.01.02.03.04.05\n";
  const std::string state = "Static-directory\nSticky Trel\nCheckin-prog in\nUpdate-prog up\n";

  EXPECT_EQ(requests("zeb log"),
            here + state + b + "Is-modified b\n" + lost + "Questionable stray\nlog\n");
  EXPECT_THAT(requests("zeb commit -m text"), HasSubstr(here + "Questionable stray\nArgument b\n"));
  // One leading `..` means one level, which has to be announced before the argument that uses it.
  EXPECT_THAT(requests("zeb log ../a"), StartsWith("Max-dotdot 1\nArgument ../a\nDirectory ..\n"));

  // This server accepts only the essential requests. The directory's state is left out, the stray
  // file is reported to the user instead, and `Is-modified` gives way to the full contents.
  const Script old_server{.valid_requests = essential_requests};
  EXPECT_EQ(talk("zeb log", old_server), (Outcome{.out = "? stray\n"}));
  EXPECT_EQ(heard.requests, here + b + "Modified b\nu=rw,g=r,o=r\n2\nb\n" + lost + "log\n");
  // The number of levels cannot be announced to such a server, so the command has to stop.
  EXPECT_EQ(talk("zeb log ../a", old_server).err,
            "zeb [log aborted]: leading .. not supported by old (pre-Max-dotdot) servers\n");
}

TEST_F(RemoteRequestsTest, ACheckoutDescribesWhatIsHereAlready) {
  // Of the two names, only `sub` exists here, so it alone is described ahead of `co`.
  const Script expansion{.answers = {"Module-expansion sub\nModule-expansion absent\nok\n"}};
  EXPECT_THAT(requests("zeb checkout mod", expansion),
              EndsWith("Argument mod\n" + sub + root_top + "co\n"));
  EXPECT_EQ(talk("zeb checkout mod", {.answers = {"error  unknown\n"}}),
            (Outcome{1, "", "unknown\nzeb [checkout aborted]: cannot expand modules\n"}));
}

TEST_F(RemoteRequestsTest, OnlyFilesOfSomeSizeTravelAsGzipImages) {
  const Script script{.valid_requests = essential_requests + " gzip-file-contents"};
  // 100 bytes are still sent as they are; one more, below, makes the file travel as an image.
  write("a", std::string(100, 'x'));
  EXPECT_THAT(requests("zeb -z9 status a", script), HasSubstr("\n100\nxxx"));
  EXPECT_THAT(heard.requests, StartsWith("gzip-file-contents 9\n"));

  write("a", std::string(101, 'x'));
  const std::string sent = requests("zeb -z9 status a", script);
  // Skips the line feed and the `z`, to the first digit of the length. std::stoul() stops at the
  // end of that line, and the image starts right after it.
  const std::size_t size = sent.find("\nz") + 2;
  write("image.gz", sent.substr(sent.find('\n', size) + 1, std::stoul(sent.substr(size))));
  // The gzip program itself unpacks the image, so the check does not depend on the client's own
  // code.
  ok("gzip -dc image.gz | cmp - a");
}

TEST_F(RemoteRequestsTest, ReservedTagsAndStrayDirectoriesNeverReachTheServer) {
  // Reserved tags are refused wherever they appear, as tag, revision or release tag, and so are
  // import directories that climb or are absolute.
  for (const char* command :
       {"zeb tag HEAD", "zeb tag -d BASE a", "zeb rtag -r BASE T mod", "zeb import -m m new V BASE",
        "zeb import -m m ../new V R", "zeb import -m m /new V R"}) {
    const Outcome outcome = talk(command);
    EXPECT_EQ(outcome.status, 1) << command;
    // Even the opening exchange must be missing: the refusal comes before anything is sent.
    EXPECT_EQ(heard.opening + heard.requests, "") << command;
  }
}

TEST_F(RemoteRequestsTest, ALineFeedInANameNeverReachesTheServer) {
  // Sent as it is, the second line of this name would read as a request of its own, `co`.
  write("x\nco", "");
  ok("cp -r sub 'd\nco'");
  const std::string refusal = "co' to the server: it contains a line feed\n";
  // The shell's single quotes keep the line feed, so the client receives it inside the argument.
  // The fourth command names no such file and has to find one by itself.
  for (const char* command :
       {"zeb status 'x\nco'", "zeb status 'd\nco'", "zeb add 'd\nco'",
        "zeb import -m why new vendor start", "zeb import -m why 'new\nco' vendor start"}) {
    const Outcome outcome = talk(command);
    EXPECT_EQ(outcome.status, 1) << command;
    EXPECT_THAT(outcome.err, HasSubstr("line feed")) << command;
    EXPECT_THAT(heard.requests, Not(HasSubstr("\nco"))) << command;
  }

  // A file that was merely found, not named, costs only a warning: it is left out and the update
  // goes on. The message shows the line feed as a backslash and an `n`.
  const Outcome with_strays = talk("zeb update -l");
  EXPECT_EQ(with_strays.status, 0);
  EXPECT_THAT(with_strays.err, EndsWith("cannot send `x\\n" + refusal));
  EXPECT_THAT(heard.requests, EndsWith(contents_a + "update\n"));
}

}  // namespace
}  // namespace zeb
