/*
 * Parses wrapper lines such as `*.png -k 'b'` into rules and looks the rules up by file name. They
 * sit in one vector: the first `lasting_` stay, and the rest belong to the directory entered last.
 * Lines from files and from wrap_add go through checked_rule, which ends the program on a bad
 * keyword mode, while wrap_add_valid returns false for it. A lookup takes the first match, so the
 * order in the vector decides.
 */
#include "workdir/wrappers.h"

#include <algorithm>

#include "base/messages.h"
#include "platform/file.h"
#include "platform/paths.h"
#include "platform/users.h"
#include "rcs/keywords.h"
#include "repository/root.h"

namespace zeb {
namespace {

constexpr const char* wrappers_file = ".zebwrappers";

struct WrapperOption {
  char letter;
  std::string_view value;
};

/// Removes the next `-x 'value'` from `text`; nothing if no complete one is left.
std::optional<WrapperOption> take_option(std::string_view& text) {
  // For ` -k 'b' -m 'COPY'` the letter is k, the closing quote is found at index 1 and the value
  // is `b`; ` -m 'COPY'` is left for the next call.
  take_until(text, "-");
  if (text.empty()) return std::nullopt;
  const char letter = text.front();
  text.remove_prefix(1);
  take_until(text, "'");
  std::size_t end = text.find('\'');
  // A quote after a backslash belongs to the value, and the backslash stays in it. Index 0 is
  // ruled out first because `text[end - 1]` would lie before the text.
  while (end != 0 && end != std::string_view::npos && text[end - 1] == '\\') {
    end = text.find('\'', end + 1);
  }
  // An empty value also ends the options of the line, so parse_rule can call `front()` on any
  // value it gets.
  if (end == 0 || end == std::string_view::npos) return std::nullopt;
  const std::string_view value = text.substr(0, end);
  text.remove_prefix(end + 1);
  return WrapperOption{letter, value};
}

/// Nothing for a comment or an empty line.
std::optional<wrap_rule> parse_rule(std::string_view line) {
  // Tested before the trim, so only a `#` in the first column starts a comment.
  if (line.starts_with('#')) return std::nullopt;
  line = trim_left(line);
  if (line.empty()) return std::nullopt;
  wrap_rule rule{.pattern = std::string(take_until(line, white_space))};
  while (const auto option = take_option(line)) {
    switch (option->letter) {
      case 'k': rule.keyword_mode = option->value; break;
      case 'm': rule.merge_is_copy = to_lower(option->value.front()) == 'c'; break;
      case 'f':
      // Ends the program for wrap_add_valid too, which otherwise reports a bad mode by its result.
      case 't': fatal("-t/-f wrappers not supported by this version of ZEB");
      default: break;
    }
  }
  return rule;
}

bool has_valid_mode(const wrap_rule& rule) {
  return !rule.keyword_mode || is_keyword_mode(*rule.keyword_mode);
}

/// A mode that no file can have stops the command before any file gets it, or is stored with it.
std::optional<wrap_rule> checked_rule(std::string_view line, std::string_view origin) {
  auto rule = parse_rule(line);
  if (rule && !has_valid_mode(*rule)) {
    fatal("invalid keyword mode `%s' in the wrapper for `%s' (from %s); use %s",
          rule->keyword_mode->c_str(), rule->pattern.c_str(), std::string(origin).c_str(),
          keyword_mode_names().c_str());
  }
  return rule;
}

/// A faulty rule is shown as one of `shown`, which is `path` unless given.
void wrap_add_file(std::vector<wrap_rule>& rules, const std::string& path,
                   std::optional<std::string> shown = std::nullopt) {
  // A missing file adds no rules. The lines are views, so `contents` has to outlive the loop.
  const std::string contents = read_optional_file(path).value_or("");
  for (const std::string_view line : split_lines(contents)) {
    if (auto rule = checked_rule(line, shown.value_or(path))) rules.push_back(std::move(*rule));
  }
}

}  // namespace

Wrappers Wrappers::wrap_setup() {
  Wrappers wrappers;
  std::vector<wrap_rule>& rules = wrappers.rules_;
  if (!root().is_remote()) wrap_add_file(rules, admin_file_path("zebwrappers"));
  if (const auto home = get_homedir()) wrap_add_file(rules, join_path(*home, wrappers_file));
  // Must come before wrap_add, which inserts at `lasting_`. Were it still 0, the environment's
  // rule would go to the front and the next enter_directory would drop the others.
  wrappers.lasting_ = rules.size();
  wrappers.wrap_add(environment("ZEBWRAPPERS").value_or(""), "ZEBWRAPPERS");
  return wrappers;
}

void Wrappers::wrap_add(std::string_view line, std::string_view origin) {
  if (auto rule = checked_rule(line, origin)) add_lasting(std::move(*rule));
}

bool Wrappers::wrap_add_valid(std::string_view line) {
  auto rule = parse_rule(line);
  if (rule && !has_valid_mode(*rule)) return false;
  if (rule) add_lasting(std::move(*rule));
  return true;
}

void Wrappers::add_lasting(wrap_rule rule) {
  // With two lasting rules and one of the directory, the new rule goes to index 2, the directory's
  // moves to 3 and `lasting_` becomes 3.
  rules_.insert(rules_.begin() + static_cast<std::ptrdiff_t>(lasting_++), std::move(rule));
}

void Wrappers::enter_directory(std::string_view update_dir) {
  rules_.resize(lasting_);
  // The file is opened relative to the current directory, so the caller must already be in it; the
  // joined path serves messages alone.
  wrap_add_file(rules_, wrappers_file, join_path(update_dir, wrappers_file));
}

MaybeString Wrappers::wrap_rcsoption(const std::string& name) const {
  const wrap_rule* rule = wrap_matching_entry(name);
  // A matching rule without `-k` gives no mode, even if a later rule that also matches has one.
  return rule ? rule->keyword_mode : std::nullopt;
}

bool Wrappers::wrap_merge_is_copy(const std::string& name) const {
  const wrap_rule* rule = wrap_matching_entry(name);
  return rule && rule->merge_is_copy;
}

const wrap_rule* Wrappers::wrap_matching_entry(const std::string& name) const {
  const auto found = std::ranges::find_if(
      rules_, [&](const wrap_rule& rule) { return matches_pattern(rule.pattern, name); });
  return found == rules_.end() ? nullptr : &*found;
}

std::string wrap_unparse_rcs_options(const wrap_rule& rule) {
  return concat(rule.pattern, " -k '", c_str(rule.keyword_mode), "'");
}

}  // namespace zeb
