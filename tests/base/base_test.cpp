/*
 * Checks the base helpers: messages, keyed lists, revision numbers and string functions. The
 * message test and the list dump run inside capture, which collects the exit status and both
 * output streams; the rest call the functions directly.
 */
#include <climits>

#include "base/list.h"
#include "base/list_dump.h"
#include "base/messages.h"
#include "base/output.h"
#include "base/revnum.h"
#include "base/settings.h"
#include "base/strings.h"
#include "support/scratch.h"

namespace zeb {
namespace {

using Messages = ScratchTest;
using Lists = ScratchTest;

// The prefix changes as soon as `command_name` is set, though fperror leaves the command out even
// then. error prints the text of the number it is given, here ENOENT, and must leave `errno` at
// EACCES. fatal comes last because it ends the run with status 1.
TEST_F(Messages, NameTheProgramAndOnceItIsKnownTheCommand) {
  EXPECT_EQ(capture([] {
              error("early");
              settings().command_name = "update";
              errno = EACCES;
              error(ENOENT, "cannot open %s", "a");
              EXPECT_EQ(errno, EACCES);
              fperror(standard_output(), 0, "aside");
              fatal("giving up");
            }),
            (Outcome{1, "zeb: aside\n",
                     "zeb: early\n"
                     "zeb update: cannot open a: No such file or directory\n"
                     "zeb [update aborted]: giving up\n"}));
}

std::string keys(const List<int>& list) {
  std::string text;
  for (const auto& node : list) text += node.key;
  return text;
}

// The values are distinct powers of two, so the sum 1 + 2 + 4 + 8 = 15 shows that each node was
// visited once and that the refused 16 was not stored.
TEST_F(Lists, KeepTheirOrderAndRefuseAKeyTwice) {
  List<int> list;
  list.addnode("Z", 1);
  list.addnode("a", 2);
  list.addnode_at_front("z", 4);
  list.addnode("M", 8);
  EXPECT_EQ(list.addnode("a", 16), nullptr);
  EXPECT_EQ(keys(list), "zZaM");
  EXPECT_EQ(list.walklist([](const auto& node) { return node.data; }), 15);

  // The copy has nodes of its own: it still finds `z` after the list has lost it.
  const List<int> copy = list;
  EXPECT_TRUE(list.delnode("z"));
  EXPECT_FALSE(list.delnode("z"));
  list.sortlist();
  // Sorting goes by bytes, which puts capitals before small letters.
  EXPECT_EQ(keys(list), "MZa");
  EXPECT_EQ(*list.findnode("Z"), 1);
  EXPECT_EQ(*copy.findnode("z"), 4);
  EXPECT_THAT(capture([&] { printlist(&list, 14); }).out, HasSubstr("type = <trash>, key = "));
}

TEST(RevisionNumbers, CompareByTheValueOfFieldsOfAnyLength) {
  EXPECT_GT(compare_revnums("1.10", "1.9"), 0);
  EXPECT_GT(compare_revnums("1.3", "1.2.2.1"), 0);
  EXPECT_EQ(compare_revnums("1.05", "1.5"), 0);
  EXPECT_EQ(compare_revnums("1.2.2.1", "1.2"), 0);
  EXPECT_LT(compare_revnums("1.2", "1.18446744073709551617"), 0);
  EXPECT_EQ(increment_revnum("1.2.2.9"), "1.2.2.10");
  EXPECT_EQ(increment_revnum("1.99999999999999999999"), "1.100000000000000000000");
  EXPECT_EQ(increment_revnum("1"), std::nullopt);
}

// Two branches of 1.2 meet at 1.2, while two revisions of one branch meet at the lower. Each pair
// is tried in both orders, since the result must not depend on it.
TEST(RevisionNumbers, HaveAGreatestCommonAncestor) {
  for (const auto& [a, b, ancestor] : std::vector<std::array<const char*, 3>>{
           {"1.3", "1.5", "1.3"},
           {"1.2.2.1", "1.3", "1.2"},
           {"1.2.2.1", "1.2.4.1", "1.2"},
           {"1.2.2.1", "1.2.2.3", "1.2.2.1"},
           {"1.2", "1.2.2.1", "1.2"},
           {"1.5.2.1", "2.3", "1.5"},
       }) {
    EXPECT_EQ(gca(a, b), ancestor);
    EXPECT_EQ(gca(b, a), ancestor);
  }
}

// Quotes mean nothing to line2argv, which splits within them. split_lines drops the carriage
// return of a line end but keeps empty lines, and leading_number stops at INT_MAX where the digits
// would overflow.
TEST(Strings, SplitAndClean) {
  EXPECT_THAT(line2argv(" a  'b\tc' "), ElementsAre("a", "'b", "c'"));
  EXPECT_THAT(split_lines("a\r\n\nb"), ElementsAre("a", "", "b"));
  EXPECT_EQ(format("%300d", 1).size(), 300U);
  EXPECT_EQ(leading_number("99999999999999999999x"), INT_MAX);
  EXPECT_EQ(make_message_rcslegal("one  \n\ntwo \t\n  "), "one\n\ntwo");
  EXPECT_EQ(make_message_rcslegal("   "), "*** empty log message ***");
}

}  // namespace
}  // namespace zeb
