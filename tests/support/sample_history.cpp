/*
 * Gives tests a history with known numbers, dates and authors by storing the finished history file
 * in a fresh repository. The constructor initialises the repository, writes that file, checks
 * `proj` out and enters it, in this order because each step needs the one before.
 */
#include "support/sample_history.h"

#include "base/strings.h"

namespace zeb {
namespace {

// Only 1.4 is stored whole. Down the trunk each text turns the newer revision into the older, so
// `d2 1` and `a2 1` restore `two` where 1.3 has `2`. On a branch the texts go forwards: `a3 2`
// adds `fix` and `fox` to 1.2.
constexpr std::string_view sample = R"(head 1.4;
access ann bob;
symbols R2:1.3 FIX:1.2.0.2 R1:1.2;
locks cat:1.2.2.2; strict;

1.4 date 2002.04.04.12.00.00; author bob; state Exp; branches; next 1.3;
1.3 date 2001.03.03.12.00.00; author ann; state Rel; branches; next 1.2;
1.2 date 2000.02.02.12.00.00; author bob; state Exp; branches 1.2.2.1 1.2.4.1; next 1.1;
1.1 date 99.01.01.12.00.00; author ann; state Exp; branches 1.1.2.1; next;
1.1.2.1 date 99.05.05.12.00.00; author ann; state Exp; branches; next;
1.2.2.1 date 2000.06.06.12.00.00; author cat; state Exp; branches 1.2.2.1.2.1; next 1.2.2.2;
1.2.2.2 date 2000.07.07.12.00.00; author cat; state Exp; branches; next;
1.2.2.1.2.1 date 2000.08.08.12.00.00; author cat; state Exp; branches; next;
1.2.4.1 date 2000.09.09.12.00.00; author bob; state Exp; branches; next;

desc @Counting.
@

1.4 log @Add four
@ text @one
2
three
four $Revision$
@
1.3 log @Use a digit,
not a word@ text @d4 1
@
1.2 log @Add three
@ text @d2 1
a2 1
two
@
1.2.2.1 log @@ text @a3 2
fix
fox
@
1.2.2.1.2.1 log @Drop one
@ text @d1 1
@
1.2.2.2 log @Drop the fox
@ text @d5 1
@
1.2.4.1 log @Nothing
@ text @@
1.1 log @Begin
@ text @d3 1
@
1.1.2.1 log @Add zero
@ text @a0 1
zero
@
)";

}  // namespace

SampleHistoryTest::SampleHistoryTest() {
  ok("zeb init");
  write(repo("proj/f,v"), sample, 0444);
  ok("zeb -Q checkout proj");
  cd("proj");
}

std::string SampleHistoryTest::listed(const std::string& options) const {
  const std::string log = ok(concat("zeb log ", options, " f"));
  std::string numbers;
  for (const std::string_view line : split_lines(log)) {
    if (line.starts_with("revision ")) numbers += " " + line2argv(line).at(1);
  }
  // Each number was added with a blank before it, so the first blank has to go.
  return std::string(trim_left(numbers));
}

}  // namespace zeb
