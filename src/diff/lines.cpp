/*
 * Splits a text into lines by noting where each begins, plus one closing offset.
 */
#include "diff/lines.h"

#include "base/messages.h"

namespace zeb {

Lines::Lines(std::string_view text) : text_(text), starts_{0} {
  for (std::uint64_t offset = 0; offset < text.size();) {
    if (size() == most_lines) fatal("too many lines to compare");
    // Without a newline, `find` gives npos and the line ends with the text.
    offset = std::min(text.find('\n', offset), text.size() - 1) + 1;
    starts_.push_back(static_cast<std::uint32_t>(offset));
    while (wraps_.size() < offset >> 32) wraps_.push_back(size());
  }
}

}  // namespace zeb
