// The options that the commands about watching and editing have in common.
#pragma once

#include <string_view>

#include "base/strings.h"
#include "repository/watches.h"

namespace zeb {

struct WatchOptions {
  Arguments names = {};
  bool local = false;
  WatchActions actions = {};  ///< Those of -a, or else all.
};

/// Reads -l and -R, and -a if it is among the `letters`.
WatchOptions parse_watch_options(const Arguments& args, const char* letters,
                                 std::string_view usage_text);

}  // namespace zeb
