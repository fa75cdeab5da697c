#include "support/cli.h"

namespace zeb {
namespace {

using Startup = CliTest;

TEST_F(Startup, ShowsTheVersionAndStops) {
  EXPECT_THAT(ok("zeb -v update"), StartsWith("\nZonal Edition Base (ZEB) 1.9.28 (client)\n\n"));
}

TEST_F(Startup, HelpGoesToStandardErrorWithStatusOne) {
  EXPECT_THAT(fails("zeb"), StartsWith("Usage: zeb [zeb-options] command"));
  EXPECT_THAT(fails("zeb --help"), StartsWith("Usage: zeb [zeb-options] command"));
  EXPECT_THAT(fails("zeb -Y update"), StartsWith("zeb: invalid option -- 'Y'\nUsage: zeb ["));
  EXPECT_THAT(fails("zeb --help-options"), HasSubstr("\n    -z #         Use compression level"));
  EXPECT_THAT(fails("zeb --help-synonyms"), HasSubstr("\n        annotate     ann \n"));
  EXPECT_THAT(fails("zeb UPDATE"), StartsWith("ZEB commands are:\n        add          Add a new"));
}

TEST_F(Startup, RefusesFaultyGlobalOptions) {
  for (const char* level : {"0", "10", "fast", "99999999999999999999"}) {
    EXPECT_EQ(fails(std::string("zeb -z ") + level),
              "zeb: gzip compression level must be between 1 and 9\n");
  }
  EXPECT_EQ(fails("zeb -s =1"), "zeb: empty user variable name in =1\n");
  EXPECT_EQ(fails("zeb -s a-b=1"), "zeb: illegal character in user variable name in a-b=1\n");
}

TEST_F(Startup, AFailedWriteToStandardOutputIsAnError) {
  EXPECT_EQ(fails("zeb -v >/dev/full"),
            "zeb: cannot write to standard output: No space left on device\n");
}

}  // namespace
}  // namespace zeb
