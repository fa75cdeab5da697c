// The numbers and names that an RCS file can hold.
#pragma once

#include <string>
#include <string_view>

#include "base/strings.h"

namespace zeb {

/// Whether it is digits with single dots between them: a revision, a branch or a trunk number.
bool RCS_valid_rev(std::string_view rev);

/// Whether it holds nothing but digits and dots, in whatever order.
bool is_digits_and_dots(std::string_view text);

/// Whether `number` begins with all the fields of `branch`, and has more.
bool lies_within(std::string_view number, std::string_view branch);

/// 1 and 1.2.2 are branch numbers, 1.2 and 1.2.2.1 are not.
bool is_branch_number(std::string_view number);

/// Whether it has exactly two fields.
bool is_trunk_revision(std::string_view number);

/// The number without its last field: the branch of a revision, the branch point of a branch.
/// Empty for a number without a dot.
std::string truncate_revnum(std::string_view number);

/// Compares two numbers without their last fields.
int compare_truncated_revnums(std::string_view a, std::string_view b);

/// The branch x.y.n, if `number` is the magic x.y.0.n under which it is tagged.
MaybeString branch_of_magic(std::string_view number);

/// Returns only if `tag` is fit to be a tag's name.
void RCS_check_tag(const std::string& tag);

// Each tells whether the format can hold the value, and prints a message if it cannot.

[[nodiscard]] bool check_author(const std::string& author);
[[nodiscard]] bool check_state(const std::string& state);
[[nodiscard]] bool check_access_name(const std::string& name);
[[nodiscard]] bool check_symbol(const std::string& tag);
/// For the number of a revision or of a branch.
[[nodiscard]] bool check_revision(const std::string& number);

}  // namespace zeb
