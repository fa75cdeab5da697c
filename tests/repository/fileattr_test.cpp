/*
 * Checks the attribute file at two levels: the pure function that edits one list, and the object
 * that reads, changes and rewrites the whole file. Changes gather in the object until
 * `fileattr_write`, so the tests look at the file only after that call. Several of them write an
 * untidy or unreadable file first and check what a rewrite keeps, or that none takes place.
 */
#include "repository/fileattr.h"

#include "base/settings.h"
#include "platform/filesystem.h"
#include "support/scratch.h"

namespace zeb {
namespace {

using std::nullopt;

class FileAttributesTest : public ScratchTest {
 protected:
  std::string path() const { return repo("ZEB/fileattr"); }

  FileAttributes attributes{repo()};
};

TEST(FileAttributeLists, EntriesKeepTheirPlacesAndMatchByWholeName) {
  // No value removes the first entry of that name, and an empty value is stored as `b=`. A list
  // that loses its last entry becomes nullopt, not an empty string.
  const struct {
    MaybeString list, value, expected;
  } cases[] = {
      {nullopt, "1", "b=1"},       {"", "", "b="},
      {"bb=0", "1", "bb=0;b=1"},   {"a=1;b=2;c=3", "9", "a=1;b=9;c=3"},
      {"b=2;c=3", nullopt, "c=3"}, {"a=1;b=2;b=3", nullopt, "a=1;b=3"},
      {"ab=1", nullopt, "ab=1"},   {"b=2", nullopt, nullopt},
  };
  for (const auto& [list, value, expected] : cases) {
    EXPECT_EQ(fileattr_modify(list, "b", value, '=', ';'), expected) << c_str(list);
  }
}

TEST_F(FileAttributesTest, ARewriteKeepsWhatItDoesNotUnderstand) {
  // For a repeated file the first line wins, for repeated defaults the last. `b` is new and takes
  // the default `d=new`, while `a` keeps its own list.
  write(path(), "Xfuture\nFa\tone=1;on=2\nFa\tone=late\nD\td=old\nD\td=new\nFno tab\n");
  EXPECT_EQ(attributes.fileattr_get("a", "on"), "2");
  EXPECT_EQ(attributes.fileattr_get("A", "on"), nullopt);
  attributes.fileattr_newfile("a");
  attributes.fileattr_newfile("b");
  EXPECT_TRUE(attributes.fileattr_write());
  EXPECT_EQ(read(path()), "Fa\tone=1;on=2\nFb\td=new\nD\td=new\nFno tab\nXfuture\n");
}

TEST_F(FileAttributesTest, TheFileIsSharedReplacedInOneStepAndGoneWhenEmpty) {
  attributes.fileattr_set("a", "x", "1");
  EXPECT_TRUE(attributes.fileattr_write());
  EXPECT_EQ(permissions(repo("ZEB")), 0775);
  EXPECT_EQ(permissions(path()), 0664);

  // A reader that opened the file before the rewrite must still get the old bytes, which holds
  // only if a new file takes the old one's place.
  File reader = File::open(path(), Mode::binary);
  attributes.fileattr_set("a", "x", "2");
  EXPECT_TRUE(attributes.fileattr_write());
  EXPECT_EQ(reader.read_all(), "Fa\tx=1\n");
  EXPECT_EQ(read(path()), "Fa\tx=2\n");

  attributes.fileattr_set("a", "x", nullopt);
  EXPECT_TRUE(attributes.fileattr_write());
  EXPECT_FALSE(exists(repo("ZEB")));
}

TEST_F(FileAttributesTest, NothingIsWrittenWithoutAChangeOrUnderDashN) {
  const std::string untidy = "Fa\tx=1\nFa\tx=2\n";
  write(path(), untidy);
  // `b` has no such attribute, so removing it is no change and the repeated line stays.
  attributes.fileattr_set("b", "x", nullopt);
  EXPECT_TRUE(attributes.fileattr_write());
  settings().noexec = true;
  attributes.fileattr_setall("a", nullopt);
  EXPECT_TRUE(attributes.fileattr_write());
  EXPECT_EQ(read(path()), untidy);
}

TEST_F(FileAttributesTest, AFileThatCannotBeReadIsNotOverwritten) {
  // A directory in the file's place makes the read fail.
  make_directories(path());
  const Outcome outcome = capture([&] {
    attributes.fileattr_set("a", "x", "1");
    EXPECT_FALSE(attributes.fileattr_write());
  });
  EXPECT_EQ(outcome, (Outcome{.err = "zeb: cannot read $ZEBROOT/ZEB/fileattr: Is a directory\n"
                                     "zeb: cannot write $ZEBROOT/ZEB/fileattr\n"}));
}

TEST_F(FileAttributesTest, ANameWithATabCannotPassForAnotherFile) {
  // The tab ends the name in the file, so this entry would read back as file `a`.
  const Outcome outcome = capture([&] { attributes.fileattr_set("a\tb", "x", "1"); });
  EXPECT_TRUE(attributes.fileattr_write());
  EXPECT_THAT(outcome.err, HasSubstr("holds a tab"));
  EXPECT_FALSE(exists(path()));
}

}  // namespace
}  // namespace zeb
