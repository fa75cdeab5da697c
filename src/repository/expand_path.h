// Variables and `~` in the values of administrative files.
#pragma once

#include <string>
#include <string_view>

#include "base/strings.h"

namespace zeb {

/// Sets a user variable from NAME=VALUE. A faulty text is fatal.
void variable_set(const std::string& assignment);

/// Replaces `$NAME`, `${NAME}`, `${=USER_VARIABLE}` and then a leading `~` or `~user`.
/// Nothing, after a message that names the `file` and the `line` (unless 0), if one is unknown.
MaybeString expand_path(std::string_view text, std::string_view file, int line);

}  // namespace zeb
