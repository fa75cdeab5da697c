/*
 * Tells revision numbers apart by counting dots, cuts them at the last dot, and checks the words
 * that go into an RCS file. An even count of dots means a branch, an odd one a revision, and a
 * single dot the trunk. The `check_` functions report and return false, while `RCS_check_tag` is
 * fatal.
 */
#include "rcs/numbers.h"

#include <algorithm>

#include "base/messages.h"
#include "base/revnum.h"

namespace zeb {
namespace {

bool is_visible_ascii(char c) { return c > ' ' && c <= '~'; }

/// Whether the text reads back as one word. Bytes beyond ASCII do.
bool check_word(const char* kind, const std::string& word, std::string_view forbidden) {
  const bool fit = !word.empty() && std::ranges::all_of(word, [&](char c) {
    // The cast matters where `char` is signed, since bytes beyond ASCII are negative there.
    const bool visible = is_visible_ascii(c) || static_cast<unsigned char>(c) > 0x7f;
    return visible && forbidden.find(c) == std::string_view::npos;
  });
  if (!fit) {
    error("invalid %s `%s': it must be one word without any of `%s'", kind, word.c_str(),
          std::string(forbidden).c_str());
  }
  return fit;
}

}  // namespace

bool RCS_valid_rev(std::string_view rev) {
  return starts_with_digit(rev) && is_digits_and_dots(rev) && !rev.ends_with('.') &&
         rev.find("..") == std::string_view::npos;
}

// True for empty text, so `RCS_valid_rev` also asks for a leading digit.
bool is_digits_and_dots(std::string_view text) {
  return std::ranges::all_of(text, [](char c) { return is_digit(c) || c == '.'; });
}

// The dot after the prefix keeps 1.20 out of 1.2. A branch does not lie within itself, but
// 1.2.4.1.2.1 lies within 1.2.4.
bool lies_within(std::string_view number, std::string_view branch) {
  return number.starts_with(branch) && number.substr(branch.size()).starts_with('.');
}

bool is_branch_number(std::string_view number) { return numdots(number) % 2 == 0; }

bool is_trunk_revision(std::string_view number) { return numdots(number) == 1; }

std::string truncate_revnum(std::string_view number) {
  const auto dot = number.rfind('.');
  return std::string(number.substr(0, dot == std::string_view::npos ? 0 : dot));
}

int compare_truncated_revnums(std::string_view a, std::string_view b) {
  return compare_revnums(truncate_revnum(a), truncate_revnum(b));
}

MaybeString branch_of_magic(std::string_view number) {
  if (is_branch_number(number) || is_trunk_revision(number)) return std::nullopt;
  const std::string front = truncate_revnum(number);
  if (!front.ends_with(".0")) return std::nullopt;
  return concat(truncate_revnum(front), number.substr(front.size()));
}

void RCS_check_tag(const std::string& tag) {
  constexpr const char* forbidden = "$,.:;@";
  // Lookups take a leading digit for a number, so a tag must not begin with one.
  if (tag.empty() || !is_letter(tag.front())) {
    fatal("tag `%s' must start with a letter", tag.c_str());
  }
  for (const char c : tag) {
    if (!is_visible_ascii(c)) fatal("tag `%s' has non-visible graphic characters", tag.c_str());
    if (std::string_view(forbidden).find(c) != std::string_view::npos) {
      fatal("tag `%s' must not contain the characters `%s'", tag.c_str(), forbidden);
    }
  }
}

// A colon ends the name in a lock and in a symbol.
bool check_author(const std::string& author) { return check_word("author", author, ":;@"); }
// Looser than `RCS_check_tag`: a dot, a dollar sign or a leading digit passes.
bool check_symbol(const std::string& tag) { return check_word("symbolic name", tag, ":;@"); }
bool check_state(const std::string& state) { return check_word("state", state, ";@"); }
bool check_access_name(const std::string& name) { return check_word("login name", name, ";@"); }

bool check_revision(const std::string& number) {
  if (RCS_valid_rev(number)) return true;
  error("invalid revision number `%s'", number.c_str());
  return false;
}

}  // namespace zeb
