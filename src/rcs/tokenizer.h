// The tokens of the RCS format. They are views of the file; only what is kept gets copied.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "base/strings.h"
#include "rcs/bytes.h"
#include "rcs/image.h"

namespace zeb {

inline constexpr std::string_view rcs_white_space = "\b\t\n\v\f\r ";
constexpr bool is_rcs_space(char c) { return c == ' ' || (c >= '\b' && c <= '\r'); }

/// Whether this key takes one at-string and no semicolon.
constexpr bool takes_bare_string(std::string_view key) {
  return key == "desc" || key == "text" || key == "log";
}

/// A value as the file spells it.
struct RcsValue {
  std::string_view raw = {};
  bool is_string = false;  ///< Then `raw` is what stands between the at signs of one at-string.

  /// With each `@@` made single. At-strings among other words lose their at signs to blanks.
  Bytes bytes() const;
  std::string copy() const { return bytes().take(); }

  /// Also with each run of white space made one blank, unless it is one at-string.
  std::string polished() const;
};

/// Calls `visit` with each entry of the symbols or the locks, in order, until it returns true.
template <typename Visit>
void for_each_entry(std::string_view text, Visit visit) {
  while (!text.empty()) {
    take_while(text, is_rcs_space);
    const std::string_view entry = take_while(text, [](char c) { return !is_rcs_space(c); });
    if (!entry.empty() && visit(entry)) return;
  }
}

/// Such an entry, `name:number` or `user:number`, split at its first colon. Null if it has no
/// colon or nothing before it, which only a damaged file holds.
std::optional<std::pair<std::string_view, std::string_view>> split_entry(std::string_view entry);

struct Phrase {
  std::string_view key = {};
  RcsValue value = {};
};

/// A position in an RCS file. Where the file may end, a token is optional; elsewhere its end is
/// fatal, as is any byte that does not belong.
class rcsbuf {
 public:
  explicit rcsbuf(RcsImage& image, std::size_t position = 0) : image_(image), at_(position) {}

  std::size_t position() const { return at_; }
  const char* name() const { return image_.name().c_str(); }

  /// A key, its value and the semicolon.
  std::optional<Phrase> getkey();

  /// A key alone.
  std::optional<std::string_view> getid();

  RcsValue getstring();

  /// One word of a newphrase; nothing at the semicolon that ends it.
  std::optional<RcsValue> getword();

  /// The number that begins a delta text.
  std::optional<std::string_view> getrevnum();

 private:
  bool at_end();
  char peek() const { return image_.loaded()[at_]; }
  std::string_view since(std::size_t start) const;
  template <typename Wanted>
  std::string_view take(Wanted wanted);
  /// False at the end of the file.
  bool skip_space();
  void expect_more();
  RcsValue take_string();
  RcsValue take_value();

  RcsImage& image_;
  std::size_t at_;
};

}  // namespace zeb
