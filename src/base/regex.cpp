#include "base/regex.h"

#include <regex.h>

#include <algorithm>
#include <climits>
#include <cstdlib>

namespace zeb {

Regex::Regex(std::string_view pattern) : compiled_(new re_pattern_buffer{}) {
  compiled_->fastmap = static_cast<char*>(std::malloc(UCHAR_MAX + 1));  // `regfree` frees it.
  fault_ = re_compile_pattern(pattern.data(), pattern.size(), compiled_.get());
}

bool Regex::matches(std::string_view text) const {
  if (fault_) return false;
  const auto length = static_cast<regoff_t>(std::min<std::size_t>(text.size(), INT_MAX));
  const regoff_t last_start = text.ends_with('\n') ? length - 1 : length;
  return re_search(compiled_.get(), text.data(), length, 0, last_start, nullptr) >= 0;
}

void Regex::Free::operator()(re_pattern_buffer* compiled) const {
  regfree(compiled);
  delete compiled;
}

}  // namespace zeb
