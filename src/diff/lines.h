// A borrowed text, indexed by line.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string_view>
#include <vector>

namespace zeb {

/// No text has more lines, so a few line numbers can be added without overflow.
inline constexpr int most_lines = 500'000'000;

/// The lines from `begin` up to but without `end`, counted from 0.
struct LineRange {
  int begin = 0;
  int end = 0;

  int size() const { return end - begin; }
  bool empty() const { return begin == end; }
};

/// Every line includes its newline. Only the last one can lack it, and no line is empty.
class Lines {
 public:
  /// More than `most_lines` are fatal.
  explicit Lines(std::string_view text);

  int size() const { return static_cast<int>(starts_.size()) - 1; }
  std::string_view operator[](int line) const { return text({line, line + 1}); }

  std::string_view text(LineRange range) const {
    const std::size_t begin = start(range.begin);
    return text_.substr(begin, start(range.end) - begin);
  }

 private:
  std::size_t start(int line) const {
    const std::uint64_t high = std::ranges::upper_bound(wraps_, line) - wraps_.begin();
    return high << 32 | starts_[line];
  }

  std::string_view text_;
  // Offsets are kept in 32 bits, which halves the index. `wraps_` holds the lines at which they
  // pass a multiple of 4 GiB.
  std::vector<std::uint32_t> starts_;
  std::vector<int> wraps_;
};

inline bool lacks_final_newline(std::string_view text) {
  return !text.empty() && !text.ends_with('\n');
}

inline std::string_view without_newline(std::string_view line) {
  return line.ends_with('\n') ? line.substr(0, line.size() - 1) : line;
}

}  // namespace zeb
