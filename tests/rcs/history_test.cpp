// Check-ins, locks and deletions, judged by the revisions that come back.
#include <ctime>
#include <map>
#include <random>

#include "platform/clock.h"
#include "rcs/deltas.h"
#include "rcs/new_file.h"
#include "sample.h"

namespace zeb {
namespace {

using Checkin = RcsTest;

TEST_F(Checkin, ChoosesTheNumberOrRefuses) {
  // An empty complaint matches any error output, so the accepted cases check only the number.
  const struct {
    const char *locks, *rev;
    MaybeString number;
    const char* complaint = "";
  } cases[] = {
      {"", "", "1.4"},
      {"", "1", "1.4"},
      {"", "2", "2.1"},
      {"", "1.10", "1.10"},
      {"", "1.2.2", "1.2.2.3"},
      {"", "1.2.4", "1.2.4.1"},
      {"ME:1.2", "", "1.2.3.1"},
      {"ME:1.1", "", "1.1.2.1"},
      {"ME:1.2.2.1", "", "1.2.2.1.2.1"},
      {"ME:1.2.2.2", "", "1.2.2.3"},
      {"", "1.3", {}, "revision 1.3 too low; must be higher than 1.3"},
      {"", "1.9.2", {}, "can't find branch point 1.9"},
      {"", "1.2.4.1", {}, "can't find branch point 1.2.4"},
      {"", "1..2", {}, "invalid revision number"},
      {"eve:1.2", "1.2.4", {}, "revision 1.2 locked by eve"},
      {"ME:1.1 ME:1.2", "", {}, "multiple revisions locked"},
      {"ME:1.9", "", {}, "can't unlock nonexistent revision 1.9"},
  };
  for (const auto& c : cases) {
    // ME stands for whoever runs the tests, because the owner of a lock is compared with the
    // current login name.
    const RcsFile rcs =
        load(sample_with("locks", "locks " + replace_all(c.locks, "ME", getcaller())));
    EXPECT_THAT(capture([&] { EXPECT_EQ(add(*rcs, "new\n", c.rev), c.number); }).err,
                HasSubstr(c.complaint));
    // Also runs after a refusal, which must leave the node in a state that can still be written.
    RCS_rewrite(*rcs);
    if (!c.number) continue;
    EXPECT_EQ(text(*reload(), *c.number), "new\n");
    // The check-in has released the lock that it used.
    EXPECT_THAT(read("f,v"), HasSubstr("locks; strict;"));
  }
}

TEST_F(Checkin, ReportsAndRemovesTheWorkingFile) {
  write("f", "one\n");
  // The trailing blanks and newlines of the message are dropped, so the log reads "why" and one
  // newline.
  EXPECT_EQ(capture([] { RCS_checkin(*load(), {.message = "why  \n\n", .dead = true}); }).out,
            "f,v  <--  f\nnew revision: 1.4; previous revision: 1.3\ndone\n");
  EXPECT_FALSE(exists("f"));
  EXPECT_TRUE(RCS_isdead(*reload(), "1.4"));
  EXPECT_THAT(read("f,v"), HasSubstr("@\n\n\n1.4\nlog\n@why\n@\ntext\n@one\n@\n\n\n1.3\nlog\n"
                                     "@third\n@\ntext\n@a1 2\ntwo @@\nthree\n@\n\n\n1.2\n"));
}

// Dates in the file have whole seconds, so two quick check-ins could tie. The second starts from a
// node read anew and knows the first only by the date in the file.
TEST_F(Checkin, TwoCommandsNeverGiveSuccessiveRevisionsOneDate) {
  RCS_checkin(*load(), {.contents = "a", .quiet = true});
  const RcsFile rcs = reload();
  add(*rcs, "b");
  EXPECT_LT(RCS_getrevtime(*rcs, "1.4"), RCS_getrevtime(*rcs, "1.5"));
}

using Edits = RcsTest;

TEST_F(Edits, LocksTakeABranchTagAndABrokenOneIsReported) {
  const RcsFile rcs = load(sample_with("locks", "locks eve:1.1"));
  EXPECT_EQ(capture([&] {
              EXPECT_TRUE(RCS_lock(*rcs, {.rev = "BR"}));
              EXPECT_FALSE(RCS_lock(*rcs, {.rev = "EMPTY"}));
              EXPECT_EQ(RCS_unlock(*rcs), Unlocked::done);
              // The branch without revisions only made its call return false, but a lock held by
              // someone else ends the action with status 1. This call therefore stands last.
              RCS_lock(*rcs, {.rev = "1.1"});
            }),
            (Outcome{.status = 1,
                     .out = "1.2.2.2 locked\n1.2.2.2 unlocked\n",
                     .err = "zeb: f,v: branch EMPTY absent\n"
                            "zeb: Revision 1.1 is already locked by eve\n"}));
  // Giving the number lets the caller release eve's lock, and the result tells this apart from
  // releasing one's own.
  EXPECT_EQ(RCS_unlock(*rcs, {.rev = "1.1", .quiet = true}), Unlocked::broke_lock);
}

TEST_F(Edits, DeletesExactlyTheRangeOrNothing) {
  const struct {
    RevisionRange range;
    const char* deleted;
    const char* complaint = "";
  } cases[] = {
      {{"1.3", "1.4"}, "1.4 1.3"},
      {{"1.4", {}}, "1.5 1.4"},
      {{"1.3", {}, false}, "1.5 1.4"},
      {{"1.5", "1.3", false}, "1.4"},
      {{"1.3", "1.4", false}, ""},
      {{"1.4", "1.4", false}, ""},
      {{{}, "1.2.2.1"}, "1.2.2.1"},
      {{"1.2.2.1", {}}, "1.2.2.1 1.2.2.2"},
      {{"BR", "BR"}, "1.2.2.2"},
      {{{}, "1.3"}, "", "can't remove branch point 1.2"},
      {{"1.2", "1.4", false}, "", "cannot remove revision 1.3 because it has tags"},
      {{"1.1", "1.5"}, "", "can't remove all revisions"},
      {{"1.2.2.1", "1.1.1.1"}, "", "invalid revision range 1.2.2.1:1.1.1.1"},
      {{"1.9", {}}, "", "Revision 1.9 doesn't exist."},
      {{"FRESH", "FRESH"}, "", "Revision FRESH doesn't exist."},
  };
  for (const auto& c : cases) {
    const RcsFile rcs = load(sample_with("symbols", "symbols KEEP:1.3 FRESH:1.4.0.2"));
    add(*rcs, "four\n");
    add(*rcs, "five\n");
    // The default branch is now 1.1.1, yet an open range from 1.4 must still end at 1.5.
    RCS_setbranch(*rcs, "1.1.1");
    RCS_rewrite(*rcs);
    std::map<std::string, std::string> kept;
    // Taken before the deletion, since removing a revision means that its neighbour's script has
    // to be computed anew.
    for (const auto& node : rcs->versions) kept[node.key] = text(*rcs, node.key);
    for (const std::string& rev : line2argv(c.deleted)) kept.erase(rev);

    EXPECT_THAT(capture([&] { EXPECT_EQ(RCS_delete_revs(*rcs, c.range), !*c.complaint); }).err,
                HasSubstr(c.complaint));
    RCS_rewrite(*rcs);
    const RcsFile after = reload();
    for (const auto& [rev, contents] : kept) EXPECT_EQ(text(*after, rev), contents);
    // Together with the texts this shows that exactly the listed revisions went; after a refusal
    // it is none.
    EXPECT_EQ(after->versions.size(), kept.size()) << c.deleted << c.complaint;
  }
}

// Applies random edits to a history and keeps in texts_ what each revision must contain. The fixed
// seed makes the draws repeatable, so a failure can be reproduced.
class RandomHistory : public RcsTest {
 protected:
  // The limit must not be zero, as it is a divisor.
  std::size_t below(std::size_t limit) { return random_() % limit; }

  std::string any_revision() { return std::next(texts_.begin(), below(texts_.size()))->first; }

  std::string mutate(std::string text) {
    using namespace std::string_view_literals;
    // Pieces that are hard to store: at signs, which the file doubles, lines without a newline,
    // carriage returns, and text that looks like a script command. The NUL needs its sv suffix,
    // because as a plain string literal it would count as empty. below(8) must match the number of
    // pieces.
    constexpr std::string_view pieces[] = {"\n",   "a\n",  "@",   "@@\n",
                                           "\r\n", "\0"sv, ".\n", "d1 1\n"};
    if (below(15) == 0) return "";
    for (std::size_t edits = below(5); edits > 0; --edits) {
      // Now and then an edit spans several blocks of lines.
      const std::size_t scale = below(12) == 0 ? 3000 : 6;
      std::string added;
      for (std::size_t count = below(scale); count > 0; --count) added += pieces[below(8)];
      // The position is at most the size, so replace() cannot throw, and a length that reaches
      // past the end is cut there.
      text.replace(below(text.size() + 1), below(scale), added);
    }
    return text;
  }

  void step(rcsnode& rcs) {
    const std::string rev = any_revision();
    if (below(4) == 0) {
      const std::string other = below(2) ? rev : any_revision();
      // Many draws are refused, for instance a branch point, so messages and exits are caught
      // here. The model then follows what the node still has, and a refusal leaves it unchanged.
      capture([&] { RCS_delete_revs(rcs, {rev, other, below(4) > 0}); });
      std::erase_if(texts_, [&](const auto& entry) { return !find_revision(rcs, entry.first); });
      return;
    }
    const std::string contents = mutate(texts_[rev]);
    // Usually the number of the branch that holds rev, so the new revision goes to its tip: 1.3
    // gives 1. One time in five a branch of rev, from 1.3.1 to 1.3.4, which is opened or extended.
    const std::string where =
        below(5) == 0 ? rev + "." + std::to_string(1 + below(4)) : truncate_revnum(rev);
    // Dated as the working file, so that nothing waits for the clock.
    const MaybeString number = RCS_add_revision(
        rcs, {.contents = contents, .rev = where, .quiet = true, .use_modtime = true});
    texts_[number.value()] = contents;
  }

  /// Other programs read the delta texts in one pass, and need each behind that of its source.
  static void expect_texts_in_order(rcsnode& rcs) {
    const std::string bytes = read("f,v");
    // The line "log" after the number tells a delta text from the header of the same revision,
    // where "date" follows.
    const auto place = [&](const std::string& rev) { return bytes.find("\n" + rev + "\nlog\n"); };
    for (const auto& [rev, revision] : rcs.versions) {
      EXPECT_TRUE(!revision.next || place(rev) < place(*revision.next)) << rev;
      for (const std::string& first : revision.branches) EXPECT_LT(place(rev), place(first));
    }
  }

  std::mt19937 random_{7};
  std::map<std::string, std::string> texts_;
};

TEST_F(RandomHistory, EveryRevisionComesBackByteForByte) {
  // Has to exist because the new revisions take their date from it.
  write("f", "");
  for (int history = 0; history < 12; ++history) {
    unlink_file("f,v");
    RcsFile rcs = new_rcs_node({.path = "f,v", .workfile = "f"});
    texts_ = {{*add(*rcs, "start\n"), "start\n"}};
    for (int round = 0; round < 10; ++round) {
      for (std::size_t steps = 1 + below(8); steps > 0; --steps) step(*rcs);
      RCS_rewrite(*rcs);
      // Half of the rounds go on with the node that has just been written and half with one read
      // from the file, so both must be right.
      if (below(2)) rcs = reload();
      RCS_fully_parse(*rcs);
      ASSERT_EQ(rcs->versions.size(), texts_.size());
      for (const auto& [rev, contents] : texts_) ASSERT_EQ(text(*rcs, rev), contents) << rev;
      expect_texts_in_order(*rcs);
    }
  }
}

/// A trunk of `count` revisions, of which the head has `count` lines and each older one less.
std::string long_trunk(int count) {
  std::string headers = format("head 1.%d; access; symbols; locks;\n", count);
  std::string texts;
  std::string head;
  for (int n = count; n > 0; --n) {
    const std::string next = n > 1 ? format("1.%d", n - 1) : "";
    headers += format("1.%d date 99.01.01.00.00.00; author a; state Exp; branches; next %s;\n", n,
                      next.c_str());
    if (n < count) texts += format("1.%d log @@ text @d1 1\n@\n", n);
    head += format("%d\n", n);
  }
  return headers + format("desc @@\n1.%d log @@ text @", count) + head + "@\n" + texts;
}

// Processor time of this process, so waiting and other programs do not distort the ratio.
double cpu_seconds() {
  std::timespec now{};
  ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

TEST_F(Checkin, AHundredThousandRevisionsNeedNoStackAndNoSquare) {
  // Reads the trunk, rebuilds its oldest revision and writes the file again with a branch there.
  const auto seconds_for = [](int count) {
    // Building and loading the file happen before the clock starts.
    const RcsFile rcs = load(long_trunk(count));
    const double start = cpu_seconds();
    // To store the branch, the text of 1.1 is needed, and that takes every script from the head
    // down.
    EXPECT_EQ(RCS_checkin(*rcs, {.contents = "2\n", .rev = "1.1.2", .quiet = true}), "1.1.2.1");
    const double spent = cpu_seconds() - start;
    EXPECT_EQ(text(*rcs, "1.1") + text(*rcs, "1.1.2.1"), "1\n2\n");
    return spent;
  };
  // Five times the revisions may take five times as long, and some more as the caches fill; a
  // square would take twenty-five.
  const double small = seconds_for(20'000);
  EXPECT_LT(seconds_for(100'000), 15 * small);
}

}  // namespace
}  // namespace zeb
