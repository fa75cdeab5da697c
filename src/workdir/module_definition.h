// What one line of the modules file says.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "base/strings.h"

namespace zeb {

inline constexpr const char* module_option_letters = "+ad:i:lo:e:s:t:u:";

struct ModulePrograms {
  MaybeString checkin = {};
  MaybeString update = {};
  MaybeString checkout = {};
  MaybeString exported = {};
  MaybeString tag = {};
};

struct ModuleDefinition {
  /// A directory and the files wanted there, or the modules that an alias stands for.
  /// Empty for a module that consists of `submodules` alone.
  Arguments words = {};
  Arguments submodules = {};  ///< What follows each `&`.
  MaybeString module_dir = {};
  bool alias = false;
  bool local = false;
  ModulePrograms programs = {};
};

/// Takes apart the `value` that the modules file gives for `name`.
/// Nothing, after a message, if it is faulty.
std::optional<ModuleDefinition> parse_module_definition(const std::string& name,
                                                        std::string_view value);

}  // namespace zeb
