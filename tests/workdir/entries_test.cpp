/*
 * Checks how entries and their log are parsed, replayed, written back and refused, by comparing
 * the text left on disk in a scratch directory. Opening folds log_file into entries_file and
 * removes the log, so the parsing tests need just the rewritten helper. An open Entries puts
 * changes into the log at once, and Entries_Close folds them in; the later tests look at the disk
 * between those steps.
 */
#include "workdir/entries.h"

#include <unistd.h>

#include "base/settings.h"
#include "platform/clock.h"
#include "platform/filesystem.h"
#include "support/scratch.h"
#include "workdir/admin.h"

namespace zeb {
namespace {

constexpr const char* log_file = "ZEB/Entries.Log";

class EntriesTest : public ScratchTest {
 protected:
  /// The file as it is written back after reading `text` and applying `log`.
  static std::string rewritten(std::string_view text, std::string_view log = "") {
    write(entries_file, text);
    write(log_file, log);
    Entries::Entries_Open();
    EXPECT_FALSE(exists(log_file));
    return read(entries_file);
  }
};

TEST_F(EntriesTest, KeepsEveryField) {
  const std::string text =
      "/a b/1.2/Result of merge+Sun Sep  9 01:46:40 2001/-kb/Tx/y\n"
      "/A B/-1.1/Sun Sep  9 01:46:40 2001//D2001.01.01.00.00.00\n"
      "/c++/0/Initial c++//\n"
      "D/sub////\n";
  EXPECT_EQ(rewritten(text), text);
  const Entries entries = Entries::Entries_Open();
  EXPECT_EQ(entries.find("a b")->timestamp, "Result of merge");
  EXPECT_EQ(entries.find("a b")->conflict, "Sun Sep  9 01:46:40 2001");
  EXPECT_EQ(entries.find("a b")->tag, "x/y");
  EXPECT_EQ(entries.find("A B")->date, "2001.01.01.00.00.00");
  // The plus signs here belong to the file's name; taking one for the separator that follows
  // `Result of merge` would invent a conflict stamp.
  EXPECT_EQ(entries.find("c++")->conflict, std::nullopt);
}

TEST_F(EntriesTest, DropsLinesThatAreMalformedOrLeadElsewhere) {
  // Both directory lines are refused, yet they still leave the bare `D`. The last line has no line
  // feed, so it counts as torn, while a carriage return is merely stripped.
  EXPECT_EQ(rewritten("junk\n\n/few/1.1/x/\n//1.1/x//\nD/..////\nD/.////\n/a/1.1/x//\r\n"
                      "/torn/1.1/x//Tbra"),
            "/a/1.1/x//\nD\n");
}

TEST_F(EntriesTest, AppliesTheLogInOrder) {
  // A replaced entry moves to the end, so `a` follows `c`. Removing an unknown name does nothing,
  // the `X` line is passed over, and a line without a command letter is added.
  EXPECT_EQ(rewritten("/a/1.1/x//\n/b/1.1/x//\n/c/1.1/x//\n",
                      "A /a/1.2/x//\nR /b/1.1/x//\nR /none/1.1/x//\nX /d/1.1/x//\n/e/1.1/x//\n"),
            "/c/1.1/x//\n/a/1.2/x//\n/e/1.1/x//\n");
}

TEST_F(EntriesTest, ConvertsDoubleStamps) {
  const std::string added = "a name that makes a long stamp";
  for (const std::string& file : {std::string("same"), std::string("edited"), added}) {
    write(file, "");
  }
  // This time reads as the second stamp below, so `same` keeps that stamp alone; `edited` differs
  // and gets a star, and `missing` keeps both.
  set_file_time("same", 1'000'000'000);
  const std::string both = "/1.1/Sat Jan  1 00:00:00 2000 Sun Sep  9 01:46:40 2001//\n";
  const std::string new_file = concat("/", added, "/0/", initial_stamp(added), "//\n");
  EXPECT_EQ(rewritten("/same" + both + "/edited" + both + "/missing" + both + new_file),
            "/same/1.1/Sun Sep  9 01:46:40 2001//\n/edited/1.1/*Sun Sep  9 01:46:40 2001//\n"
            "/missing" +
                both + new_file);
}

TEST_F(EntriesTest, EachChangeIsOnDiskAtOnce) {
  write(entries_file, "/old/1.1/x//\n");
  Entries entries = Entries::Entries_Open();
  entries.Register({.name = "new", .version = "1.1", .timestamp = "x", .tag = "t", .date = "d"});
  entries.Scratch_Entry("old");
  entries.Subdirs_Known();
  // The tag wins over the date, and Subdirs_Known leaves no log line; its `D` shows up after the
  // close below.
  EXPECT_EQ(read(log_file), "A /new/1.1/x//Tt\nR /old/1.1/x//\n");

  // A filter may run zeb here, and that folds the log while we still write to it.
  Entries::Entries_Open();
  entries.Register({.name = "later", .version = "0"});
  entries.Entries_Close();
  EXPECT_EQ(read(entries_file), "/new/1.1/x//Tt\n/later/0///\nD\n");
  EXPECT_FALSE(exists(log_file));
}

TEST_F(EntriesTest, ATornLogLineDoesNotSwallowTheNext) {
  // The second line lacks its line feed. Appending straight after it would join it with `D/one`,
  // so the remnant is cut off first.
  write("parent/ZEB/Entries.Log", "A /a/1.1/x//\nA /b/1.1/x//Tbra");
  Subdir_Register("parent", "one");
  Subdir_Register("", "parent/two/");
  Subdir_Register("nowhere", "three");
  EXPECT_EQ(read("parent/ZEB/Entries.Log"), "A /a/1.1/x//\nA D/one////\nA D/two////\n");
}

TEST_F(EntriesTest, AFileThatCannotBeReadIsNotReplaced) {
  write(log_file, "A /a/1.1/x//\n");
  // The link points to itself, so opening it fails for any user, which file permissions would not
  // ensure.
  ASSERT_EQ(::symlink("Entries", entries_file), 0);
  EXPECT_THAT(capture([] { Entries::Entries_Open(false, "sub"); }).err,
              StartsWith("zeb: in directory sub:\nzeb: cannot open ZEB/Entries for reading: "));
  EXPECT_TRUE(islink(entries_file));
  EXPECT_TRUE(exists(log_file));
}

TEST_F(EntriesTest, RefusesAnEntryThatWouldBreakTheFormat) {
  write(entries_file, "");
  for (const Entnode& entry : {Entnode{.name = "a\nb"}, Entnode{.name = "a", .options = "-k/"}}) {
    EXPECT_EQ(capture([&] { Entries::Entries_Open().Register(entry); }).status, 1);
  }
  EXPECT_EQ(read(log_file), "");
}

TEST_F(EntriesTest, ChangesStayInMemoryUnderNoexec) {
  write(entries_file, "");
  settings().noexec = true;
  Entries entries = Entries::Entries_Open();
  entries.Register({.name = "a"});
  entries.Subdir_Register("sub");
  entries.Subdirs_Known();
  entries.Entries_Close();
  EXPECT_EQ(entries.all().size(), 2U);
  EXPECT_EQ(read(entries_file), "");
  EXPECT_FALSE(exists(log_file));
}

TEST_F(EntriesTest, AnEditAfterTheProgramEndsChangesTheStamp) {
  write(entries_file, "");
  write("a", "merged");
  const MaybeString recorded = time_stamp("a");
  Entries::Entries_Open().Register({.name = "a", .timestamp = merged_stamp, .conflict = recorded});
  // Stamps count whole seconds, so an edit within the recorded second would leave the stamp equal
  // to the conflict stamp.
  outwait_recorded_stamps();
  write("a", "resolved");
  EXPECT_NE(time_stamp("a"), recorded);
}

}  // namespace
}  // namespace zeb
