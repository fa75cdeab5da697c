/*
 * Checks that line ends are stored as LF for text and left alone in mode `b`, both through
 * check-in and through the direct creation of an RCS file.
 */
#include "rcs/checkin.h"
#include "rcs/checkout.h"
#include "rcs/new_file.h"
#include "support/scratch.h"

namespace zeb {
namespace {

using Os2Rcs = ScratchTest;

TEST_F(Os2Rcs, OnlyATextFileHasItsLineEndsConverted) {
  for (const std::string mode : {"b", "kv"}) {
    const std::string name = "file." + mode;
    write(name, "a\r\nb\n");
    const RcsFile rcs = new_rcs_node({.path = name + ",v", .workfile = name, .keyword_mode = mode});
    RCS_checkin(*rcs, {.quiet = true});
    write(name, "a\nb\r\nc\r\n");
    RCS_checkin(*rcs, {.quiet = true});

    // By now 1.2 is the head, so 1.1 has to be rebuilt from a delta.
    EXPECT_EQ(RCS_checkout(*rcs, {.rev = "1.1"}), mode == "b" ? "a\r\nb\n" : "a\nb\n");
    ASSERT_TRUE(RCS_checkout_to_file(*rcs, {.rev = "1.1"}, name, Access::writable));
    // Text comes back with uniform line ends, although the file checked in had mixed ones.
    EXPECT_EQ(read(name), mode == "b" ? "a\r\nb\n" : "a\r\nb\r\n");
    EXPECT_FALSE(RCS_cmp_file(*rcs, {.rev = "1.1"}, name));
  }
}

TEST_F(Os2Rcs, ANewFileKeepsTheBytesOfABinaryFileAndTheLinesOfAText) {
  for (const MaybeString& mode : {MaybeString("b"), MaybeString()}) {
    write("f", "a\r\nb\n");
    ASSERT_TRUE(add_rcs_file(
        {.path = "f,v", .workfile = "f", .head = "1.1", .keyword_mode = mode, .replace = true}));
    const RcsFile rcs = RCS_parsercsfile("f,v");
    EXPECT_EQ(RCS_checkout(*rcs, {}), mode ? "a\r\nb\n" : "a\nb\n");
    // The text file on disk still has its mixed line ends, yet counts as unchanged, since its
    // lines are the same.
    EXPECT_FALSE(RCS_cmp_file(*rcs, {}, "f"));
  }
}

}  // namespace
}  // namespace zeb
