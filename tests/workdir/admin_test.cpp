/*
 * Checks the administration directory of a working copy: its creation, the repository it names,
 * the directory names that are refused, and the records of sticky dates, pending removals and base
 * revisions. Typically a test writes administration files by hand, calls a function and compares
 * the result or the exact message. Relative paths fall inside the test's own `work/`, where the
 * fixture starts.
 */
#include "workdir/admin.h"

#include <unistd.h>

#include "base/settings.h"
#include "platform/filesystem.h"
#include "platform/paths.h"
#include "support/scratch.h"
#include "workdir/base_copies.h"

namespace zeb {
namespace {

using WorkingDirectoryTest = ScratchTest;

TEST_F(WorkingDirectoryTest, IsSetUpOnce) {
  const AdminSetup setup{.update_dir = "top",
                         .repository = repo() + "//",
                         .sticky = {.tag = "v1", .date = "ignored", .nonbranch = true}};
  {
    // Under `noexec` the call reports success but makes nothing. The old value returns at the end
    // of the block, before the real creation.
    const ScopedValue noexec(settings().noexec, true);
    EXPECT_TRUE(Create_Admin(setup));
    EXPECT_FALSE(exists("ZEB"));
  }
  EXPECT_TRUE(Create_Admin(setup));
  // The trailing `//` is recorded as `/.`, the empty entries file adds no text, and `N` marks a
  // nonbranch tag. The tag wins over the date, which is not written.
  EXPECT_EQ(
      anonymous(read("ZEB/Root") + read(repository_file) + read(entries_file) + read(tag_file)),
      "$ZEBROOT\n$ZEBROOT/.\nNv1\n");
  EXPECT_EQ(Name_Repository(), repo());
  EXPECT_TRUE(ParseTag().nonbranch);
  // The message names `update_dir`, although the directory was made in the current one.
  EXPECT_EQ(capture([&] { Create_Admin(setup); }).err, "zeb: there is a version in top already\n");
  // Read back, `ZEB/Repository` would name `new`.
  EXPECT_EQ(capture([&] { Create_Admin({.directory = "sub", .repository = repo("new\r")}); }),
            (Outcome{1, "",
                     "zeb: cannot record the repository $ZEBROOT/new\r in ZEB/Repository: the "
                     "name ends in a carriage return\n"}));
  // With `.warn` a directory that cannot be made gives a warning and false.
  EXPECT_EQ(capture([] {
              EXPECT_FALSE(Create_Admin(
                  {.directory = "none", .update_dir = "none", .repository = "/r", .warn = true}));
            }).err,
            "zeb: warning: cannot make directory ZEB in none: No such file or directory\n");
}

TEST_F(WorkingDirectoryTest, NamesItsRepositoryOrSaysWhyNot) {
  // `sub` is the path that is opened and `top/sub` the name shown to the user. Each step below
  // repairs the previous fault and so uncovers the next message.
  const auto failure = [&] {
    const Outcome outcome = capture([] { Name_Repository("sub", "top/sub"); });
    EXPECT_EQ(outcome.status, 1);
    EXPECT_THAT(outcome.err, StartsWith("zeb: in directory top/sub:\n"));
    return outcome.err;
  };
  EXPECT_THAT(failure(), EndsWith("there is no version here; do 'zeb checkout' first\n"));
  make_directories("sub/ZEB");
  EXPECT_THAT(failure(), EndsWith("*PANIC* administration files missing\n"));
  write("sub/ZEB/Repository", "");
  EXPECT_THAT(failure(), EndsWith("cannot read ZEB/Repository\n"));
  write("sub/ZEB/Repository", "../other\n");
  EXPECT_THAT(failure(), EndsWith("illegal source repository\n"));
  // The length is spelled out because a string built from the bare literal would end at the null
  // byte.
  write("sub/ZEB/Repository", repo() + std::string("\0/x\n", 4));
  EXPECT_THAT(failure(), EndsWith("cannot read ZEB/Repository: it holds a null byte\n"));
  // A relative name is taken from the root, and the final slash and carriage return are dropped.
  // `..proj` merely starts with two dots, unlike the `../other` refused above.
  write("sub/ZEB/Repository", "..proj/sub/\r\n");
  EXPECT_EQ(Name_Repository("sub"), repo("..proj/sub"));
}

TEST_F(WorkingDirectoryTest, NamesNoRepositoryOutsideTheRoot) {
  make_directories(repo("proj"));
  make_directories(scratch() + "/outside");
  ASSERT_EQ(::symlink(repo().c_str(), (scratch() + "/alias").c_str()), 0);
  const std::string root_by_another_way = scratch() + "/work/../repo";
  // However the root is reached, by the `alias` link or through `work/../repo`, the result is
  // spelled with the root itself. `other` is never created, so a name need not exist to be
  // accepted.
  const std::pair<std::string, std::string> accepted[] = {
      {"proj", repo("proj")},
      {".", repo()},
      {repo("."), repo()},
      {"proj/../other/.", repo("other")},
      {repo("proj/./../other"), repo("other")},
      {repo("ZEBROOT/Emptydir"), repo("ZEBROOT/Emptydir")},
      {scratch() + "/alias/proj", repo("proj")},
      {root_by_another_way + "/proj", repo("proj")},
  };
  for (const auto& [recorded, named] : accepted) {
    write(repository_file, recorded + "\n");
    EXPECT_EQ(Name_Repository(), named) << recorded;
  }
  // `repo() + "2/proj"` begins with the same characters as the root but lies in a sibling,
  // `repo2`, so comparing plain prefixes would wrongly accept it.
  for (const std::string& recorded : std::vector<std::string>{
           "proj/../../outside", "proj/../..", scratch() + "/outside", repo("../outside"),
           repo("proj/../../outside"), repo() + "2/proj", "/"}) {
    write(repository_file, recorded + "\n");
    EXPECT_EQ(
        anonymous(capture([] { Name_Repository("", "top"); }).err),
        anonymous("zeb: in directory top:\nzeb: ZEB/Repository names " +
                  (isabsolute(recorded) ? recorded : repo(recorded)) +
                  ", which is not below the root " + repo() + "\nzeb: illegal source repository\n"))
        << recorded;
  }
}

TEST(MadeDirectoryTest, IsNeverZebsOwnAndAWorkingOneCanBeRecorded) {
  // The last real component is judged, so `wc\r/./` is refused like `wc\r`. The reserved name is
  // matched in any case, yet `zeb/..` passes because it leads back out.
  const std::tuple<const char*, const char*, const char*> cases[] = {
      // path, its objection as a working directory, as an exported one
      {"wc", nullptr, nullptr},
      {"x\r/wc", nullptr, nullptr},  // Only entered, or else looked at on its own.
      {"wc\r", "the name ends in a carriage return", nullptr},
      {"wc\r/./", "the name ends in a carriage return", nullptr},
      {"x\ny", "the name holds a line feed", nullptr},
      {"a/Zeb", "the name ZEB is reserved", "the name ZEB is reserved"},
      {"zeb/..", nullptr, nullptr},
      {".", nullptr, nullptr},
  };
  // Turns the objections into strings, because comparing the pointers would not compare their
  // text.
  const auto text = [](const char* objection) { return std::string(objection ? objection : "-"); };
  for (const auto& [path, working, exported] : cases) {
    EXPECT_EQ(text(made_directory_objection(path, true)), text(working)) << path;
    EXPECT_EQ(text(made_directory_objection(path, false)), text(exported)) << path;
  }
  // Here a component in the middle counts too, but it must match as a whole: `ZEBROOT` is no
  // match.
  EXPECT_EQ(text(admin_dir_objection("x/zEb/y")), "the name ZEB is reserved");
  EXPECT_EQ(text(admin_dir_objection("x/ZEBROOT/y")), "-");
}

TEST_F(WorkingDirectoryTest, KeepsItsStickyDateUntilItIsCleared) {
  write(tag_file, "");
  EXPECT_EQ(capture([] { ParseTag(); }).err, "zeb: cannot read ZEB/Tag: end of file\n");
  WriteTag("", {.date = "99.01.01.00.00.00"});
  EXPECT_EQ(ParseTag().date, "99.01.01.00.00.00");
  // With neither tag nor date the file is removed rather than left empty, which `ParseTag` would
  // report as above.
  WriteTag("", {});
  EXPECT_FALSE(exists(tag_file));
}

TEST_F(WorkingDirectoryTest, IsNotEmptyWhileARemovalIsPending) {
  // The entry has no file on disk, so it does not keep `sub` from counting as empty. The current
  // directory is not empty, as it holds `sub`.
  write("sub/ZEB/Entries", "/a/1.1/x//\n");
  EXPECT_TRUE(isemptydir("sub", Absence::reported));
  EXPECT_FALSE(isemptydir(".", Absence::reported));
  // The minus sign marks a removal not yet committed. The log alone is enough to make the
  // directory count as occupied.
  write("sub/ZEB/Entries.Log", "A /a/-1.1/x//\n");
  EXPECT_FALSE(isemptydir("sub", Absence::reported));
  EXPECT_EQ(capture([] { EXPECT_FALSE(isemptydir("none", Absence::allowed)); }).err, "");
  EXPECT_THAT(capture([] { isemptydir("none", Absence::reported); }).err,
              HasSubstr("cannot open directory none for empty check"));
}

TEST_F(WorkingDirectoryTest, HoldsOneBaseRevisionForEachFile) {
  // `junk` and `Bshort/1.1`, which lacks the closing slash, are dropped on saving, while the later
  // fields of `b` survive. Registering `a` again replaces 1.1 and moves the line to the end.
  write("ZEB/Baserev", "Ba/1.1/\njunk\nBshort/1.1\nBb/1.2/later fields\n");
  BaseRevisions revisions("");
  revisions.base_register("a", "1.3");
  revisions.save();
  EXPECT_EQ(read("ZEB/Baserev"), "Bb/1.2/later fields\nBa/1.3/\n");
  EXPECT_EQ(revisions.base_get("b"), "1.2");
  revisions.base_deregister("b");
  EXPECT_EQ(revisions.base_get("b"), std::nullopt);
}

}  // namespace
}  // namespace zeb
