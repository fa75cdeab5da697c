/*
 * Parses a small key and value file and then updates it through the same object, checking that
 * `mydbm_close` touches the disk only when an entry was really added.
 */
#include "repository/mydbm.h"

#include "platform/file.h"
#include "support/scratch.h"

namespace zeb {
namespace {

using MydbmTest = ScratchTest;

TEST_F(MydbmTest, JoinsContinuedLinesAndReportsFaultyOnes) {
  // The backslash also continues the remark, so `still comment` is no entry. Blanks after a value
  // are kept, but a carriage return is not, and the unfinished last line is dropped without a
  // message.
  write("db",
        "# comment \\\nstill comment\n \t\n  b  two  words \r\na one\\\r\n more\n"
        "lonely  \nb again\nopen end\\\n");
  const Outcome outcome = capture([] {
    const auto store = mydbm::mydbm_open("db", mydbm::Use::reading);
    Arguments entries;
    for (const auto& [key, value] : store->entries()) entries.push_back(concat(key, "=", value));
    EXPECT_THAT(entries, ElementsAre("b=two  words ", "a=one more"));
  });
  EXPECT_EQ(outcome.err,
            "zeb: warning: NULL value for key `lonely'\nzeb: duplicate key found for `b'\n");
  EXPECT_FALSE(mydbm::mydbm_open("missing", mydbm::Use::reading));
}

TEST_F(MydbmTest, IsReplacedInOneStepAndOnlyAfterAChange) {
  const std::string before = "# comment\na y\n";
  write("db", before);
  auto store = mydbm::mydbm_open("db", mydbm::Use::updating);
  // The refused duplicate is no change, so closing leaves the file and its remark alone.
  EXPECT_EQ(capture([&] { store->mydbm_store("a", "n"); }).err,
            "zeb: attempt to insert duplicate key `a'\n");
  EXPECT_TRUE(store->mydbm_close());
  EXPECT_EQ(read("db"), before);

  File reader = File::open("db", Mode::binary);
  store->mydbm_store("b", "y");
  EXPECT_TRUE(store->mydbm_close());
  EXPECT_EQ(reader.read_all(), before);
  // A real rewrite holds only the entries; the remark is lost.
  EXPECT_EQ(read("db"), "a y\nb y\n");
  EXPECT_EQ(permissions("db"), 0664);

  mydbm homeless("missing/db");
  homeless.mydbm_store("a", "y");
  EXPECT_FALSE(homeless.mydbm_close());
  EXPECT_EQ(errno, ENOENT);
}

}  // namespace
}  // namespace zeb
