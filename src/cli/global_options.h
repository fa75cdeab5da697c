// The part of the command line that comes before the command.
#pragma once

#include "base/strings.h"
#include "repository/root.h"

namespace zeb {

/// What the global options say beyond the settings.
struct Invocation {
  Arguments command_words;  ///< The command word and all that follows it.
  MaybeString root;         ///< -d.
  AllowedRoots allowed_roots;
  bool help = false;           ///< -H: show the command's usage.
  bool version = false;        ///< -v: the version has been shown, and nothing more is to be done.
  bool export_tmpdir = false;  ///< -T was given, or TMPDIR was not set.
};

/// Fills the settings from the environment, `~/.zebrc` and the options among `words`.
/// A faulty option or a missing command ends the program with the usage text.
Invocation parse_global_options(Arguments words);

}  // namespace zeb
