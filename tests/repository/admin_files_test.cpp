/*
 * Feeds small administrative files to the rule lookup, the path expansion and the configuration
 * reader, and compares all they print. The fixture's callback prints each value with a semicolon,
 * so the captured text shows which rules applied and in what order. Complaints land in the same
 * Outcome.
 */
#include "repository/admin_files.h"

#include "base/output.h"
#include "platform/users.h"
#include "repository/expand_path.h"
#include "support/scratch.h"

namespace zeb {
namespace {

class AdminFiles : public ScratchTest {
 protected:
  /// The values of the rules that apply, on standard output.
  Outcome rules_for(const char* directory, AllLines all_lines) {
    const auto show = [](const std::string&, const std::string& value) {
      zeb_output(value + ";");
      return 0;
    };
    return capture([&] { Parse_Info("info", repo(directory), show, all_lines); });
  }
};

// `one/sub` matches both lines that name `one`, but only the first match counts. `two` matches
// neither and falls back on the later DEFAULT, which runs after the ALL rule.
TEST_F(AdminFiles, ApplyTheFirstMatchOrTheLastDefaultAndEveryAll) {
  EXPECT_EQ(rules_for("one", AllLines::applied), Outcome{});
  write(repo("ZEBROOT/info"),
        "# remark\nDEFAULT early\n^one  first a\r\n\none second\nDEFAULT late\nALL all");
  EXPECT_EQ(rules_for("one/sub", AllLines::applied), (Outcome{0, "first a;all;"}));
  EXPECT_EQ(rules_for("two", AllLines::applied), (Outcome{0, "all;late;"}));
  EXPECT_EQ(rules_for("two", AllLines::ignored),
            (Outcome{0, "late;", "zeb: Keyword `ALL' is ignored at line 7 in info file\n"}));
}

TEST_F(AdminFiles, SkipFaultyRules) {
  write(repo("ZEBROOT/info"), "lonely\na\\ x\n. $HOME\n. ${=none}\n. $1\n. ~no-such/x\n. good\n");
  EXPECT_EQ(rules_for("one", AllLines::applied),
            (Outcome{0, "good;",
                     "zeb: syntax error at line 1 file info; ignored\n"
                     "zeb: bad regular expression at line 2 file info: Trailing backslash\n"
                     "zeb: info:3: no such internal variable $HOME\n"
                     "zeb: info:4: no such user variable ${=none}\n"
                     "zeb: info:5: unrecognized variable syntax 1\n"
                     "zeb: info:6: no such user no-such\n"}));
}

TEST_F(AdminFiles, ExpandVariablesAndThenTheHomeDirectory) {
  variable_set("where=first");
  variable_set("where=~/bin");
  // The tilde comes out of the variable's value, so variables must be replaced before the home
  // directory is.
  EXPECT_EQ(expand_path("${=where}/$USER.$ZEBROOT", "info", 0),
            home("bin/") + getcaller() + "." + repo());
}

TEST_F(AdminFiles, ConfigurationIsReadUpToItsFirstFault) {
  // `Other=1` draws no complaint because reading stops at the bad `SystemAuth` value.
  write(repo("ZEBROOT/config"), "RCSBIN=x\nPreservePermissions=yes\nSystemAuth=maybe\nOther=1\n");
  EXPECT_EQ(capture([] { EXPECT_FALSE(parse_config()); }).err,
            "zeb: warning: this ZEB does not support PreservePermissions\n"
            "zeb: unrecognized value 'maybe' for SystemAuth\n");
}

}  // namespace
}  // namespace zeb
