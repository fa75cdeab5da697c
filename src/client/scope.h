// What the requests of a connection establish, and the handling of its responses relies on.
#pragma once

#include "base/list.h"
#include "base/strings.h"
#include "client/path_guard.h"
#include "client/pruning.h"
#include "workdir/snapshot.h"
#include "workdir/wrappers.h"

namespace zeb {

struct Scope {
  Wrappers wrappers = {};
  PathGuard guard = {};
  Pruning pruning = {};
  /// The repository directory of the starting directory; fixed by the first that is announced.
  MaybeString toplevel_repos = {};

  // Tidy paths from the starting directory.
  NameList notifying = {};      ///< Directories whose notifications await confirmation.
  NameList reported_lost = {};  ///< Files that are still there, though the server was not told so.
  List<Snapshot> committing = {};  ///< Files as they were sent to be committed.

  LateEdits late_edits = {};
};

}  // namespace zeb
