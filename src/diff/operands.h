// Comparing files and directories by name.
#pragma once

#include <string>

#include "diff/report.h"

namespace zeb {

/// Compares two files, two directories, or a file with its namesake in a directory.
/// Returns the worst result of any pair. Throws `EngineError`.
int compare_operands(const std::string& from, const std::string& to, Report& report);

}  // namespace zeb
