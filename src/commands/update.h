// The walk that brings a working copy up to date: the engine of update, checkout and export.
#pragma once

#include <string>

#include "base/strings.h"
#include "workdir/ignore.h"
#include "workdir/tag_check.h"
#include "workdir/version.h"
#include "workdir/wrappers.h"

namespace zeb {

struct UpdateOptions {
  Arguments names = {};
  Selection selection = {};
  Arguments joins = {};  ///< The values of -j as they were typed; two at most.
  bool aflag = false;    ///< Reset sticky tags, dates and keyword modes.
  bool local = false;
  bool build_dirs = false;  ///< Create the directories that are new in the repository.
  bool prune_dirs = false;
  bool pipeout = false;    ///< Revisions go to standard output, and nothing changes on disk.
  bool exporting = false;  ///< No `ZEB` directory stays behind.
  IgnoreList ignored = IgnoreList::ign_setup();
  Wrappers wrappers = Wrappers::wrap_setup();

  bool changes_sticky() const { return aflag || selection.tag || selection.date; }
};

/// Takes one of the options that mean the same to all three commands. Returns false for any other.
bool read_update_option(int letter, const std::string& value, UpdateOptions& options);

/// Ends the program unless the tags of -r and -j exist.
void check_update_tags(const UpdateOptions& options, const TagScope& scope);

/// Where the walk takes place.
struct UpdateScope {
  bool working_copy = true;     ///< Otherwise the current directory is one of the repository.
  std::string update_dir = {};  ///< What messages call the current directory.
  ExcludedDirectories excluded = {};
};

/// Returns the number of errors.
int do_update(const UpdateOptions& options, const UpdateScope& scope = {});

}  // namespace zeb
