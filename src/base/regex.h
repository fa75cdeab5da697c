// Regular expressions in the C library's default syntax.
#pragma once

#include <memory>
#include <string_view>

struct re_pattern_buffer;

namespace zeb {

class Regex {
 public:
  explicit Regex(std::string_view pattern);

  /// Why the pattern did not compile, or null if it did.
  const char* fault() const { return fault_; }

  /// Whether the pattern matches anywhere in `text`. A faulty pattern matches nothing.
  /// No match begins after a final newline: `^$` finds only a line that is there.
  bool matches(std::string_view text) const;

 private:
  struct Free {
    void operator()(re_pattern_buffer* compiled) const;
  };

  std::unique_ptr<re_pattern_buffer, Free> compiled_;
  const char* fault_;
};

}  // namespace zeb
