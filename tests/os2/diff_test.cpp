/*
 * Compares files as text, where CR LF equals LF, whereas edit scripts and merges keep the CR as
 * part of the line.
 */
#include "diff/fixture.h"

namespace zeb {
namespace {

using Os2DiffTest = EngineTest;

TEST_F(Os2DiffTest, FilesAreTextButScriptsAreExact) {
  write("crlf", "a\r\n");
  write("lf", "a\n");
  EXPECT_EQ(run("diff crlf lf"), (Outcome{0}));
  EXPECT_EQ(diff_run({"diff", "nul", "crlf"}, "out"), diff_different);
  EXPECT_EQ(read("out"), "0a1\r\n> a\r\n");
  EXPECT_EQ(rcs_edit_script("a\n", "a\r\n"), "d1 1\na1 1\na\r\n");
  // A NUL makes a file binary, so the CR counts as a difference. The lengths are given because a C
  // string would end at the NUL.
  write("binary", {"\0\r\n", 3});
  write("other", {"\0\n", 2});
  EXPECT_EQ(run("diff -q binary other").status, diff_different);
  StringSink merged;
  EXPECT_EQ(merge_texts({"m", "a\r\n"}, {"o", "a\r\n"}, {"y", "b\r\n"}, merged), diff_same);
  EXPECT_EQ(merged.text(), "b\r\n");
}

}  // namespace
}  // namespace zeb
