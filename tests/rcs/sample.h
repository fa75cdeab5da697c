// A small RCS file with a trunk, a vendor branch and a tagged branch, and a fixture around it.
#pragma once

#include <string>
#include <string_view>

#include "platform/users.h"
#include "rcs/checkin.h"
#include "rcs/checkout.h"
#include "rcs/edits.h"
#include "rcs/lookup.h"
#include "rcs/writer.h"
#include "support/scratch.h"

namespace zeb {

inline constexpr std::string_view sample =
    "head\t1.3;\naccess\n\tann\n\tbob;\n"
    "symbols\n\tEMPTY:1.2.0.4\n\tBR:1.2.0.2\n\tREL:1.2\n\tVENDOR:1.1.1;\n"
    "locks; strict;\ncomment\t@# @;\n\n"
    "\n1.3\ndate\t2001.03.04.05.06.07;\tauthor cyrus-the-great;\tstate Exp;\n"
    "branches;\nnext\t1.2;\n"
    "\n1.2\ndate\t99.02.03.04.05.06;\tauthor bob;\tstate Exp;\n"
    "branches\n\t1.2.2.1;\nnext\t1.1;\n"
    "\n1.1\ndate\t97.01.02.03.04.05;\tauthor ann;\tstate Exp;\nbranches\n\t1.1.1.1;\nnext\t;\n"
    "\n1.1.1.1\ndate\t98.01.01.00.00.00;\tauthor ann;\tstate Exp;\nbranches;\nnext\t;\n"
    "\n1.2.2.1\ndate\t99.06.01.00.00.00;\tauthor dee;\tstate Exp;\nbranches;\nnext\t1.2.2.2;\n"
    "\n1.2.2.2\ndate\t99.07.01.00.00.00;\tauthor dee;\tstate dead;\nbranches;\nnext\t;\n"
    "\n\ndesc\n@at @@ home\n@\n"
    "\n\n1.3\nlog\n@third\n@\ntext\n@one\ntwo @@\nthree\n@\n"
    "\n\n1.2\nlog\n@second\n\nin full\n@\ntext\n@d3 1\n@\n"
    "\n\n1.2.2.1\nlog\n@on a branch\n@\ntext\n@a1 1\nside\n@\n"
    "\n\n1.2.2.2\nlog\n@gone\n@\ntext\n@d1 2\n@\n"
    "\n\n1.1\nlog\n@first\n@\ntext\n@d2 1\n@\n"
    "\n\n1.1.1.1\nlog\n@import\n@\ntext\n@@\n";

class RcsTest : public ScratchTest {
 protected:
  static RcsFile load(std::string_view bytes = sample, mode_t permissions = 0444) {
    write("f,v", bytes, permissions);
    return reload();
  }
  static RcsFile reload() { return RCS_parsercsfile("f,v"); }

  /// The sample with one passage changed.
  static std::string sample_with(std::string_view from, std::string_view to) {
    std::string bytes(sample);
    // Replaces the first occurrence only. A passage that does not occur makes replace() throw, so
    // a stale case cannot pass unnoticed.
    return bytes.replace(bytes.find(from), from.size(), to);
  }

  // With -ko keywords stay as stored, so texts compare byte for byte.
  static std::string text(rcsnode& rcs, const std::string& rev) {
    return RCS_checkout(rcs, {.rev = rev, .options = "-ko"}).value();
  }

  // Changes the node only; f,v follows when the test calls RCS_rewrite.
  static MaybeString add(rcsnode& rcs, const std::string& contents, const MaybeString& rev = {}) {
    return RCS_add_revision(rcs, {.contents = contents, .message = "m", .rev = rev, .quiet = true});
  }
};

}  // namespace zeb
