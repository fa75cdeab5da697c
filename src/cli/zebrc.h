// The user's default options.
#pragma once

#include <string_view>

#include "base/strings.h"

namespace zeb {

/// Inserts the words of the line for `name` in `~/.zebrc` after the first of `words`, where typed
/// options can still override them.
void read_zebrc(Arguments& words, std::string_view name);

}  // namespace zeb
