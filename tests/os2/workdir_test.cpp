/*
 * Checks the administrative files on OS/2, written with CR LF and read without it, and entries
 * whose names ignore case.
 */
#include "repository/root.h"
#include "support/scratch.h"
#include "workdir/admin.h"
#include "workdir/entries.h"

namespace zeb {
namespace {

using Os2WorkingDirectoryTest = ScratchTest;

TEST_F(Os2WorkingDirectoryTest, HasCrLfInItsFilesAndOneEntryForEachName) {
  set_local_zebroot("c:/repo");
  Create_Admin({.repository = "c:/repo/proj\\", .sticky = {.tag = "v1"}});
  EXPECT_EQ(read(repository_file) + read(tag_file), "c:/repo/proj\r\nTv1\r\n");
  EXPECT_EQ(Name_Repository(), "c:/repo/proj");

  write(entries_file, "/Makefile/1.1/x//Tv1\r\n/other/1.1/x//\r\nD/..\\up////\r\n");
  Entries entries = Entries::Entries_Open();
  EXPECT_EQ(entries.find("MAKEFILE")->tag, "v1");
  entries.Register({.name = "makefile", .version = "1.2"});
  entries.Entries_Close();
  EXPECT_EQ(read(entries_file), "/other/1.1/x//\r\n/makefile/1.2///\r\nD\r\n");
}

}  // namespace
}  // namespace zeb
