// The state of a working file, from which each command decides what to do with it.
#pragma once

#include "workdir/version.h"
#include "workdir/walker.h"

namespace zeb {

enum class FileState {
  unknown,
  conflict,
  needs_merge,
  modified,
  checkout,  ///< The working file can be replaced without loss.
  added,
  removed,
  remove_entry,  ///< The entry stands for nothing any longer.
  up_to_date,
};

struct Classification {
  FileState state;
  vers_ts version;
};

struct ClassifyOptions {
  bool aflag = false;    ///< Sticky tags and dates are being reset.
  bool pipeout = false;  ///< The revision will go to standard output, so no file is in its way.
};

/// Warns of what is amiss. It may renew the file's entry: with a new time stamp if the file was
/// only touched, and with the tag and date in force.
Classification Classify_File(const file_context& file, const Selection& selection,
                             const ClassifyOptions& options = {});

/// Whether a line of the working file closes a merge conflict.
bool file_has_markers(const file_context& file);

}  // namespace zeb
