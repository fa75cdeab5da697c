// What the names on a command line stand for.
#pragma once

#include "base/list.h"
#include "workdir/walker.h"

namespace zeb {

/// Each name occurs once, in the order of its first mention.
struct WalkTargets {
  List<NameList> files;  ///< By their directories; `.` for the current one.
  NameList directories;
};

/// Without names: the current directory, or the working directories in it if it is none itself.
/// A name in a directory that does not exist is fatal, and so is finding nothing to walk.
WalkTargets find_walk_targets(const WalkOptions& options);

}  // namespace zeb
