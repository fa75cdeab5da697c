// Arithmetic on revision numbers such as 1.5 (trunk), 1.5.2 (a branch) and 1.5.2.3 (on it).
// Fields are decimal numbers of any length.
#pragma once

#include <string>
#include <string_view>

#include "base/strings.h"

namespace zeb {

int numdots(std::string_view number);

/// The digits of the first field without leading zeros, of any size; "0" if it has none.
std::string_view first_field(std::string_view number);

/// Negative, zero or positive as `a` is lower than, equal to or higher than `b`. Only the fields
/// that both have are compared, so 1.2 equals 1.2.2.1.
int compare_revnums(std::string_view a, std::string_view b);

/// The number with its last field one higher; nothing for a number without a dot.
MaybeString increment_revnum(std::string_view number);

/// The greatest common ancestor of two revisions.
std::string gca(std::string_view a, std::string_view b);

}  // namespace zeb
