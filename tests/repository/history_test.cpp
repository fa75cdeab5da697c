/*
 * Writes single history records from chosen starting directories and checks their fields, as raw
 * text or read back through `fill_hrec`. `line_for` empties the log first, so what it returns is
 * the record of that one event.
 */
#include "repository/history.h"

#include <unistd.h>

#include "base/settings.h"
#include "platform/users.h"
#include "support/scratch.h"

namespace zeb {
namespace {

class HistoryLogTest : public ScratchTest {
 protected:
  std::string path() const { return repo("ZEBROOT/history"); }

  /// The line that a command started in `start` writes.
  std::string line_for(const std::string& start, const HistoryEvent& event) const {
    // The log must exist beforehand, since nothing is recorded without it.
    write(path(), "");
    settings().CurDir = start;
    HistoryLog().history_write(event);
    return read(path());
  }
};

TEST_F(HistoryLogTest, AbbreviatesTheHomeAndWhatTheRepositoryRepeats) {
  write(scratch() + "/real/file", "");
  // The home is reached through a link, so a start below either `link` or `real` must become `~`,
  // while `link2` merely begins alike.
  ASSERT_EQ(::symlink("real", (scratch() + "/link").c_str()), 0);
  ::setenv("HOME", (scratch() + "/link").c_str(), 1);
  const struct {
    std::string start;
    HistoryEvent event;
    std::string fields;
  } cases[] = {
      {"/w/proj", {'U', "sub", "1.2", "a", repo("proj/sub")}, "/w/*0|proj/sub|1.2|a\n"},
      {"/w/copy", {'G', "sub", "1.2", "a", repo("proj/sub")}, "/w/copy*4|proj/sub|1.2|a\n"},
      {"/w/xoj", {'M', "", "1.2", "a", repo("proj")}, "/w/xoj|proj|1.2|a\n"},
      {"/w", {'T', "A", "v1", "proj"}, "/w|A|v1|proj\n"},
      {scratch() + "/link/w", {'F', "p", "", "p"}, "~/w/p|||p\n"},
      {scratch() + "/real", {'F', "p", "", "p"}, "~/p|||p\n"},
      {scratch() + "/link2", {'F', "p", "", "p"}, scratch() + "/link2/p|||p\n"},
  };
  for (const auto& [start, event, fields] : cases) {
    // The first nine characters include the time and are left out of the comparison.
    EXPECT_EQ(line_for(start, event).substr(9), concat("|", getcaller(), "|", fields));
  }
}

TEST_F(HistoryLogTest, OddNamesStayWithinTheirFields) {
  const std::string line = line_for("/a|b\nc*1", {'M', "", "1.2", "x|y", repo("proj")});
  ASSERT_EQ(split_lines(line).size(), 1);
  const hrec record = fill_hrec(split_lines(line).front()).value();
  EXPECT_NEAR(record.time, std::time(nullptr), 60);
  EXPECT_EQ(concat(record.directory, record.tail), "/a?b?c*1");
  EXPECT_EQ(record.repository, "proj");
  EXPECT_EQ(record.name, "x?y");
}

TEST_F(HistoryLogTest, RecordsNothingWithoutAFileOrWithLoggingOff) {
  write(repo("ZEBROOT/config"), "");
  HistoryLog().history_write({.type = 'F'});
  EXPECT_FALSE(exists(path()));
  settings().logoff = true;
  EXPECT_EQ(line_for("/w", {.type = 'F'}), "");
}

}  // namespace
}  // namespace zeb
