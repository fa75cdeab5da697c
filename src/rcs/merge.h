// Merging and comparing revisions. The results are those of the engines in `diff/diff.h`.
#pragma once

#include <optional>
#include <string>

#include "diff/diff.h"
#include "platform/file.h"
#include "rcs/rcsnode.h"

namespace zeb {

struct WorkingFile {
  std::string text;
  struct stat status;
};

/// Nothing, after a message in the manner of the engine `program`, if it cannot be read.
std::optional<WorkingFile> read_working_file(const char* program, const std::string& name,
                                             Mode mode);

struct MergeRequest {
  std::string workfile = {};
  std::string options = {};  ///< `-k` and a mode, or empty.
  std::string rev1 = {};     ///< Revisions or tags.
  std::string rev2 = {};
};

/// Merges the changes from `rev1` to `rev2` into the working file, which is replaced in one step
/// and keeps its permissions. Under -n it stays as it is. Trouble is fatal.
int RCS_merge(rcsnode& rcs, const MergeRequest& request);

struct RcsdiffRequest {
  Arguments diff_options = {};
  std::string options = {};  ///< `-k` and a mode, or empty.
  std::string rev1 = {};
  MaybeString rev2 = {};  ///< Otherwise the working file.
  Arguments labels = {};  ///< From `make_file_label`.
  std::string workfile = {};
};

/// Prints a heading and the differences. A failed check-out counts as a difference.
int RCS_exec_rcsdiff(rcsnode& rcs, const RcsdiffRequest& request);

/// Prints the line that says which comparison follows.
void RCS_output_diff_options(const RcsdiffRequest& request);

/// The `-L` option that names a revision of `path`, or without one the working file, which is
/// in the current directory.
std::string make_file_label(const std::string& path, const MaybeString& rev, rcsnode& rcs);

/// Compares two files, into the file `output` or else to standard output. Each option, label and
/// name stays one argument, whatever it holds.
int diff_exec(const std::string& file1, const std::string& file2, const Arguments& options,
              const MaybeString& output = {});
int diff_execv(const std::string& file1, const std::string& file2, const Arguments& labels,
               const Arguments& options, const MaybeString& output = {});

}  // namespace zeb
