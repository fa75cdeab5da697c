// diff's work on one file: finding what to compare, and printing the differences.
#pragma once

#include <string>

#include "commands/comparison.h"
#include "workdir/walker.h"

namespace zeb {

struct DiffCommandOptions {
  bool local = false;
  bool empty_files = false;  ///< -N: an added or removed file is compared with an empty one.
  std::string keyword_option = {};
  Sides sides = {};
  Arguments engine_options = {};
  int labels = 0;  ///< How many of those are -L.
  Arguments names = {};
};

/// Returns `diff_same`, `diff_different` or `diff_trouble`. It opens the RCS file itself, and only
/// if the answer depends on it.
int diff_fileproc(file_context& file, const DiffCommandOptions& options);

}  // namespace zeb
