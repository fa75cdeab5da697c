/*
 * Checks how names and text behave on OS/2. Names are compared without regard to case or the kind
 * of slash, and text gains a carriage return before each line feed on its way to disk and loses it
 * on the way back.
 */
#include "platform/file.h"
#include "platform/paths.h"
#include "repository/root.h"
#include "support/scratch.h"

namespace zeb {
namespace {

using Os2Conventions = ScratchTest;

TEST_F(Os2Conventions, NamesIgnoreCaseAndMayHaveBackslashesAndDrives) {
  EXPECT_EQ(fncmp("ZEB\\Entries", "zeb/entries"), 0);
  EXPECT_EQ(last_component("a\\b\\c"), "c");
  EXPECT_EQ(directory_part("a\\b\\c"), "a/b");
  EXPECT_EQ(Sanitize_Repository_Name("d:\\repo\\.\\"), "d:\\repo");
  EXPECT_EQ(parse_zebroot(":local:d:/repo")->directory, "d:/repo");

  NameList names;
  names.addnode("foo");
  names.addnode("Foo");
  // The spelling added first is the one kept.
  EXPECT_EQ(findnode_fn(names, "FOO")->key, "foo");
}

TEST_F(Os2Conventions, TextHasCarriageReturnsOnDiskOnly) {
  File file = create_file("text", Mode::text);
  file.write("a\nb\rc\n");
  ASSERT_TRUE(file.close());
  // The lone CR is data and stays as it is in both directions.
  EXPECT_EQ(get_file("text", "text", Mode::binary), "a\r\nb\rc\r\n");
  EXPECT_EQ(get_file("text", "text", Mode::text), "a\nb\rc\n");
}

TEST_F(Os2Conventions, AComparisonSeesLineEndsThatStraddleItsBlocks) {
  // At three bytes to a line, one of the first two blocks ends between CR and LF.
  const std::string text = replace_all(std::string(100'000, 'a'), "a", "a\n") + "\r";
  write("text", replace_all(text, "\n", "\r\n"));
  const auto holds = [](std::string_view bytes) {
    return open_file("text", Mode::text).holds(bytes);
  };
  EXPECT_EQ(holds(text), true);
  EXPECT_EQ(holds(text + "\n"), false);
  EXPECT_EQ(holds(text.substr(0, text.size() - 1)), false);
  // That pattern occurs only at the very end, so the texts differ in the last line alone, many
  // blocks into the file.
  EXPECT_EQ(holds(replace_all(text, "a\n\r", "b\n\r")), false);
}

}  // namespace
}  // namespace zeb
