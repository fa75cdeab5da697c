#include "base/strings.h"
#include "support/cli.h"

namespace zeb {
namespace {

/// Anyone who may write the repository can put a link under a name that zeb is about to use, and
/// a working copy may come from someone else's archive. `~/precious` is what the links point to,
/// and `~/made` what a dangling one points to.
class PlantedLinks : public CliTest {
 protected:
  PlantedLinks() {
    start_project({{"a", "one\n"}});
    write(home("precious"), "precious\n");
  }

  void expect_untouched(const std::string& command) const {
    EXPECT_EQ(read(home("precious")), "precious\n") << command;
    EXPECT_FALSE(exists(home("made"))) << command;
  }
};

TEST_F(PlantedLinks, ALockFileOfOurNameIsNotOursAndStays) {
  for (const auto& [name, command, refusal] :
       std::vector<std::tuple<std::string, std::string, std::string>>{
           {"#zeb.rfl.", "update", "cannot create read lock in repository `$ZEBROOT/proj'"},
           {"#zeb.wfl.", "commit -m m", "cannot create write lock in repository `$ZEBROOT/proj'"},
       }) {
    for (const char* target : {"precious", "made"}) {
      const std::string planted = concat("$ZEBROOT/proj/", name, "$(hostname).$$");
      ok("echo more >>a");
      EXPECT_THAT(fails(concat("sh -c 'ln -s ~/", target, " \"", planted, "\" && exec zeb -Q ",
                               command, "'")),
                  HasSubstr(refusal + ": File exists\n"));
      expect_untouched(command);
      EXPECT_EQ(ok("cd $ZEBROOT/proj && ls -A | grep -c '#' && find . -type l -delete"), "1\n");
    }
  }
  EXPECT_EQ(ok("zeb -Q commit -m m >/dev/null && zeb -Q update -p a"),
            "one\nmore\nmore\nmore\nmore\n");
}

TEST_F(PlantedLinks, AnAdministrativeFileIsReplacedOrRefusedNeverWrittenThrough) {
  struct Case {
    const char* link;
    const char* command;
    const char* refusal;  ///< Or none, where the link is replaced.
  };
  for (const Case& planted : std::initializer_list<Case>{
           {"ZEB/Entries.Log", "checkout -d sub proj", "cannot open ZEB/Entries.Log"},
           {"ZEB/Notify", "edit a", "cannot open ZEB/Notify"},
           {"$ZEBROOT/ZEBROOT/history", "update -r 1.1",
            "cannot open history file: $ZEBROOT/ZEBROOT/history"},
           {"ZEB/Base/a", "edit a", nullptr},
       }) {
    for (const char* target : {"precious", "made"}) {
      ok(concat("mkdir -p ZEB/Base && ln -sf ~/", target, " ", planted.link));
      const Outcome outcome = run(concat("zeb -Q ", planted.command));
      if (planted.refusal) {
        EXPECT_EQ(outcome.status, 1) << planted.command;
        EXPECT_THAT(outcome.err,
                    HasSubstr(concat(planted.refusal, ": Too many levels of symbolic links\n")));
      } else {
        EXPECT_EQ(outcome, Outcome{}) << planted.command;
        EXPECT_FALSE(ok(concat("find ", planted.link, " -type f")).empty()) << planted.link;
      }
      expect_untouched(planted.command);
      ok(concat("rm -rf sub ", planted.link, " && zeb -Q unedit a"));
    }
  }
}

TEST_F(PlantedLinks, NoCopyIsKeptBroughtBackOrRemovedThroughALinkedBaseDirectory) {
  ok("mkdir ~/elsewhere && cp ~/precious ~/elsewhere/a && ln -s ~/elsewhere ZEB/Base");
  EXPECT_EQ(fails("zeb edit a"),
            "zeb [edit aborted]: cannot make directory ZEB/Base: File exists\n");
  EXPECT_EQ(ok("zeb unedit a && cat a", "y\n"), "one\n");
  EXPECT_EQ(ok("echo two >a && zeb -Q commit -m two >/dev/null && cat ~/elsewhere/a"),
            "precious\n");
}

TEST_F(PlantedLinks, UneditRecordsItselfBeforeItChangesAnything) {
  ok("zeb edit a && echo mine >a && ln -s ~/made ZEB/Notify");
  EXPECT_THAT(fails("zeb unedit a", "y\n"), HasSubstr("cannot open ZEB/Notify"));
  expect_untouched("unedit");
  EXPECT_EQ(read("a") + read("ZEB/Base/a"), "mine\none\n");
  EXPECT_EQ(ok("rm ZEB/Notify && zeb unedit a && cat a", "y\n"),
            "a has been modified; revert changes? one\n");
}

TEST_F(PlantedLinks, AHistoryFileThatIsALinkStopsOnlyTheCommandsThatRecord) {
  ok("rm -f $ZEBROOT/ZEBROOT/history && ln -s ~/precious $ZEBROOT/ZEBROOT/history");
  EXPECT_THAT(fails("zeb -Q update"), HasSubstr("cannot open history file"));
  EXPECT_EQ(run("zeb -n -q update && zeb -l -q update"), Outcome{});
  expect_untouched("update");
}

TEST_F(PlantedLinks, ARemovedFileNeverGoesWhereALinkedAtticLeads) {
  ok("mkdir ~/elsewhere && ln -s ~/elsewhere $ZEBROOT/proj/Attic");
  EXPECT_THAT(fails("zeb -Q remove -f a && zeb -Q commit -m gone"),
              HasSubstr("cannot make directory `$ZEBROOT/proj/Attic': Too many levels of symbolic "
                        "links\n"));
  EXPECT_EQ(ok("ls -A ~/elsewhere && cd $ZEBROOT/proj && ls -A"), "Attic\na,v\n");
}

TEST_F(PlantedLinks, AStoreOfTheRepositoryIsNotReadThroughALink) {
  for (const auto& [link, command] : std::vector<std::pair<std::string, std::string>>{
           {"$ZEBROOT/proj/ZEB/fileattr", "watch on"},
           {"$ZEBROOT/ZEBROOT/val-tags", "update -r T"},
       }) {
    ok(concat("mkdir -p $ZEBROOT/proj/ZEB && rm -f ", link, " && ln -s ~/precious ", link));
    EXPECT_THAT(fails("zeb -Q " + command),
                HasSubstr(concat("cannot read ", link, ": Too many levels of symbolic links\n")));
    expect_untouched(command);
    EXPECT_EQ(ok(concat("grep -rl precious $ZEBROOT || true")), "") << command;
    ok("rm " + link);
  }
  // The directory of the attributes, too, may be a link to anywhere.
  ok("rm -r $ZEBROOT/proj/ZEB && mkdir ~/made && ln -s ~/made $ZEBROOT/proj/ZEB");
  for (const char* command : {"watch on", "watch add a", "edit a"}) {
    EXPECT_THAT(fails(concat("zeb -Q ", command)),
                HasSubstr("cannot read $ZEBROOT/proj/ZEB/fileattr: Too many levels of symbolic "
                          "links\n"));
  }
  EXPECT_EQ(ok("ls -A ~/made"), "");
}

TEST_F(PlantedLinks, NoAdministrativeFileIsCheckedInOrBackedUpThroughALink) {
  const std::string admin = "cd $ZEBROOT/ZEBROOT && ";
  ok(admin + "rm commitinfo commitinfo,v && ln -s ~/precious commitinfo");
  ok(admin + "rm loginfo && ln -s ~/precious loginfo");
  EXPECT_EQ(fails("zeb init"),
            "zeb init: cannot make commitinfo,v: commitinfo is a symbolic link\n");
  expect_untouched("init");
  EXPECT_EQ(ok("grep -rl precious $ZEBROOT || true"), "");
  EXPECT_EQ(ok(admin + "test -L commitinfo && test ! -L loginfo && cmp loginfo .#loginfo"), "");
}

TEST_F(PlantedLinks, TheModulesFileMayBeALinkSinceNothingIsWrittenBack) {
  write(home("modules"), "linked -d elsewhere proj\n");
  ok("cd $ZEBROOT/ZEBROOT && rm modules && ln -s ~/modules modules");
  EXPECT_EQ(ok("cd .. && zeb -Q checkout linked && cat elsewhere/a"), "one\n");
}

}  // namespace
}  // namespace zeb
