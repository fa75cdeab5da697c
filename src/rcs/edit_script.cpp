#include "rcs/edit_script.h"

#include <cstdint>

#include "base/messages.h"
#include "base/strings.h"

namespace zeb {
namespace {

/// Takes a number and the character that must follow it. One that is too large fits no text.
std::size_t take_number(std::string_view& script, char end, const std::string& name) {
  const std::string_view digits = take_while(script, is_digit);
  if (digits.empty()) fatal("number expected in %s", name.c_str());
  if (!script.starts_with(end)) {
    fatal(end == ' ' ? "space expected in %s" : "linefeed expected in %s", name.c_str());
  }
  script.remove_prefix(1);
  return parse_number<std::size_t>(digits).value_or(SIZE_MAX);
}

std::optional<std::string_view> take_lines(std::string_view& script, std::size_t count) {
  const std::string_view before = script;
  for (; count > 0; --count) {
    if (take_line(script).empty()) return std::nullopt;
  }
  return before.substr(0, before.size() - script.size());
}

}  // namespace

std::optional<std::vector<EditCommand>> parse_edit_script(std::string_view script,
                                                          const std::string& name) {
  std::vector<EditCommand> commands;
  while (!script.empty()) {
    const char letter = script.front();
    if (letter != 'a' && letter != 'd') {
      fatal("unrecognized operation '%c' in %s", letter, name.c_str());
    }
    script.remove_prefix(1);
    EditCommand& command = commands.emplace_back();
    command.kind = letter == 'a' ? EditCommand::Kind::add : EditCommand::Kind::remove;
    command.line = take_number(script, ' ', name);
    command.count = take_number(script, '\n', name);
    if (command.kind == EditCommand::Kind::remove) continue;
    const auto text = take_lines(script, command.count);
    if (!text) return std::nullopt;
    command.text = *text;
  }
  return commands;
}

std::string_view take_line(std::string_view& text) {
  const auto feed = text.find('\n');
  const std::string_view line = feed == std::string_view::npos ? text : text.substr(0, feed + 1);
  text.remove_prefix(line.size());
  return line;
}

}  // namespace zeb
