/*
 * Expands variables and a leading tilde in text from administrative files, and stores the user
 * variables that such text can name. expand_path goes through the text once from left to right,
 * replacing each variable, and leaves the tilde until the whole result is known. User variables
 * live in the shared settings, so variable_set must run before a text that uses them is expanded.
 */
#include "repository/expand_path.h"

#include "base/messages.h"
#include "base/settings.h"
#include "platform/users.h"
#include "repository/root.h"

namespace zeb {
namespace {

bool is_name_character(char c) { return is_letter(c) || is_digit(c) || c == '_'; }

MaybeString expand_variable(const std::string& name, const std::string& place) {
  if (name == "ZEBROOT") return root().original;
  if (name == "ZEBEDITOR" || name == "VISUAL" || name == "EDITOR") return settings().Editor;
  if (name == "USER") return getcaller();

  if (name == "RCSBIN") {
    error("%s: RCSBIN internal variable is no longer supported", place.c_str());
  } else if (is_letter(name[0])) {
    error("%s: no such internal variable $%s", place.c_str(), name.c_str());
  } else if (name[0] == '=') {
    // The `=` keeps user variables apart from the internal ones: `${USER}` is the caller,
    // `${=USER}` a variable set by the user. It is no name character, so only the form with braces
    // gets here.
    if (const std::string* value = settings().variable_list.findnode(name.substr(1))) return *value;
    error("%s: no such user variable ${%s}", place.c_str(), name.c_str());
  } else {
    // Also reached by a `$` with no name after it, as `name[0]` of an empty string is a null
    // character.
    error("%s: unrecognized variable syntax %s", place.c_str(), name.c_str());
  }
  return std::nullopt;
}

/// Removes from `text` the name that follows a dollar sign.
std::string_view take_variable_name(std::string_view& text) {
  if (!text.starts_with('{')) return take_while(text, is_name_character);
  text.remove_prefix(1);
  return take_until(text, "}");
}

MaybeString expand_tilde(const std::string& text, const std::string& place) {
  if (!text.starts_with('~')) return text;
  // For `~user/x` the slash is at 5, so 4 characters are taken. Without a slash the count is huge
  // and substr stops at the end of the text.
  const std::string user = text.substr(1, text.find('/') - 1);
  if (const MaybeString home = user.empty() ? get_homedir() : home_directory_of(user)) {
    return *home + text.substr(1 + user.size());
  }
  if (user.empty()) {
    error("%s: cannot find home directory", place.c_str());
  } else {
    error("%s: no such user %s", place.c_str(), user.c_str());
  }
  return std::nullopt;
}

}  // namespace

void variable_set(const std::string& assignment) {
  std::string_view rest = assignment;
  const std::string name(take_while(rest, is_name_character));
  if (!rest.starts_with('=')) {
    fatal("illegal character in user variable name in %s", assignment.c_str());
  }
  if (name.empty()) fatal("empty user variable name in %s", assignment.c_str());
  if (rest.find('\n') != std::string_view::npos) {
    fatal("linefeed in user variable value in %s", assignment.c_str());
  }
  List<std::string>& variables = settings().variable_list;
  // The value is then assigned through a lookup, so setting a name again replaces its value. Only
  // the first `=` separates: `A=b=c` stores `b=c`.
  variables.addnode(name);
  *variables.findnode(name) = rest.substr(1);
}

MaybeString expand_path(std::string_view text, std::string_view file, int line) {
  const std::string place = line == 0 ? std::string(file) : concat(file, ":", std::to_string(line));
  std::string expanded;
  while (text.find('$') != std::string_view::npos) {
    expanded += take_until(text, "$");
    const MaybeString value = expand_variable(std::string(take_variable_name(text)), place);
    if (!value) return std::nullopt;
    // The value goes straight to the result and is not searched again, so a `$` inside it stays as
    // it is.
    expanded += *value;
  }
  // Working on the finished text means that a `~` brought in by a variable at the very start is
  // expanded too.
  return expand_tilde(expanded.append(text), place);
}

}  // namespace zeb
