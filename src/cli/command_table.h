// The table of commands, and the listings made from it.
#pragma once

#include <string>
#include <string_view>

#include "base/strings.h"

namespace zeb {

struct command_row {
  const char* name;
  const char* first_nickname;   ///< Empty when there is none.
  const char* second_nickname;  ///< The same.
  int (*handler)(const Arguments& args);
  const char* summary;
};

/// The command with this name or nickname, or null.
const command_row* find_command(std::string_view word);

struct CommandAttributes {
  bool uses_root_file;    ///< The current directory's `ZEB/Root` has a say in the root.
  bool may_rewrite_root;  ///< A root given with -d replaces the one recorded there.
};

CommandAttributes lookup_command_attribute(std::string_view name);

/// The texts for --help-commands and --help-synonyms.
std::string cmd_usage();
std::string cmd_synonyms();

/// The last line of each listing.
inline constexpr const char* more_help =
    "(Specify the --help option for a list of other help options)\n";

}  // namespace zeb
