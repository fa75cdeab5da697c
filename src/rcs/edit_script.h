// RCS edit scripts: "aP N" adds the N lines that follow it behind line P, and "dP N" deletes N
// lines from line P on. All numbers count the lines of the text as it was before the script.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zeb {

struct EditCommand {
  enum class Kind { add, remove };
  Kind kind = Kind::add;
  std::size_t line = 0;
  std::size_t count = 0;
  std::string_view text = {};  ///< What is added: a part of the script.
};

/// Nothing if the script ends among the lines that it adds. A malformed command is fatal, with a
/// message that blames `name`.
std::optional<std::vector<EditCommand>> parse_edit_script(std::string_view script,
                                                          const std::string& name);

/// Removes the first line from `text` and returns it, with its line feed if it has one.
std::string_view take_line(std::string_view& text);

}  // namespace zeb
