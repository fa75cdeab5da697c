/*
 * Reads the repository's rule files and its `config`, both line by line. Parse_Info turns each
 * line into a pattern and an expanded value, picks the rules that apply to the directory and
 * passes their values to the caller's callback, whose results it adds up. parse_config only judges
 * settings and stores none. Neither keeps state between calls, so a changed file takes effect at
 * the next call.
 */
#include "repository/admin_files.h"

#include "base/messages.h"
#include "base/regex.h"
#include "platform/file.h"
#include "repository/expand_path.h"
#include "repository/root.h"

namespace zeb {
namespace {

struct Rule {
  std::string pattern;
  std::string value;
};

/// Nothing for a comment, an empty line or, after a message, a faulty one.
std::optional<Rule> parse_rule(std::string_view line, const char* file, int number) {
  if (line.starts_with('#')) return std::nullopt;
  line = trim_left(line);
  if (line.empty()) return std::nullopt;
  const std::string_view pattern = take_until(line, white_space);
  line = trim_left(line);
  if (line.empty()) {
    error("syntax error at line %d file %s; ignored", number, file);
    return std::nullopt;
  }
  // Runs before any pattern is tested, so an unknown variable is reported even in a rule that
  // would not have matched.
  MaybeString value = expand_path(line, file, number);
  if (!value) return std::nullopt;
  return Rule{std::string(pattern), std::move(*value)};
}

bool rule_matches(const Rule& rule, const std::string& directory, const char* file, int number) {
  const Regex regex(rule.pattern);
  if (regex.fault()) {
    error("bad regular expression at line %d file %s: %s", number, file, regex.fault());
  }
  return regex.matches(directory);
}

bool accept_setting(std::string_view line, const std::string& path) {
  if (line.find('=') == std::string_view::npos) {
    error("syntax error in %s: line '%s' is missing '='", path.c_str(), std::string(line).c_str());
    return false;
  }
  // Neither side is trimmed: `SystemAuth=yes` passes, but `SystemAuth = yes` gives a key that ends
  // in a blank and is refused.
  const std::string key(take_until(line, "="));
  const std::string value(line);
  // Leaves before the yes-or-no test, so this key may have any value.
  if (key == "RCSBIN") return true;
  if (key != "SystemAuth" && key != "PreservePermissions") {
    error("%s: unrecognized keyword '%s'", path.c_str(), key.c_str());
    return false;
  }
  if (value != "yes" && value != "no") {
    error("unrecognized value '%s' for %s", value.c_str(), key.c_str());
    return false;
  }
  if (key == "PreservePermissions" && value == "yes") {
    error("warning: this ZEB does not support PreservePermissions");
  }
  return true;
}

}  // namespace

int Parse_Info(const char* file, const std::string& repository, const info_proc& proc,
               AllLines all_lines) {
  if (root().original.empty()) {
    error("ZEBROOT variable not set");
    return 1;
  }
  const std::string path = admin_file_path(file);
  const MaybeString contents = read_optional_file(path);
  if (!contents) return 0;
  const std::string directory = Short_Repository(repository);
  trace(" -> ParseInfo(%s, %s, %s)\n", path.c_str(), directory.c_str(),
        all_lines == AllLines::applied ? "ALL" : "not ALL");

  int errors = 0;
  int number = 0;
  bool matched = false;
  MaybeString fallback;
  for (const std::string_view line : split_lines(*contents)) {
    // The count goes up before a line can be dropped, so comments and empty lines keep the numbers
    // in messages true to the file.
    const auto rule = parse_rule(line, file, ++number);
    if (!rule) continue;
    // Only remembered, since a later line may still match. Of several `DEFAULT` lines the last
    // counts.
    if (rule->pattern == "DEFAULT") {
      fallback = rule->value;
    } else if (rule->pattern == "ALL" && all_lines == AllLines::ignored) {
      error("Keyword `ALL' is ignored at line %d in %s file", number, file);
    } else if (rule->pattern == "ALL") {
      // Does not set `matched`: in a file with just an `ALL` and a `DEFAULT` rule, `proc` runs for
      // both.
      errors += proc(repository, rule->value);
    } else if (!matched && rule_matches(*rule, directory, file, number)) {
      // From here on the test above stops at `!matched`, so later patterns are not even compiled,
      // while `ALL` rules still run.
      matched = true;
      errors += proc(repository, rule->value);
    }
  }
  if (!matched && fallback) errors += proc(repository, *fallback);
  return errors;
}

bool parse_config() {
  const std::string path = admin_file_path("config");
  // A missing file reads as empty text, which has no line to refuse, and so is accepted.
  const std::string contents = read_optional_file(path).value_or("");
  for (const std::string_view line : split_lines(contents)) {
    if (!line.empty() && !line.starts_with('#') && !accept_setting(line, path)) return false;
  }
  return true;
}

}  // namespace zeb
