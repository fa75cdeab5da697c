// From a command line to the command's handler.
#pragma once

#include "base/strings.h"

namespace zeb {

/// Runs the command that `words` name and returns its error count. Fatal errors are thrown.
int run_command_line(Arguments words);

}  // namespace zeb
