// What the pieces of the commit command share.
#pragma once

#include <map>
#include <optional>
#include <string>

#include "base/list.h"
#include "base/strings.h"
#include "repository/log_message.h"
#include "workdir/classify.h"
#include "workdir/walker.h"

namespace zeb {

inline bool is_numeric(const MaybeString& tag) { return tag && starts_with_digit(*tag); }

struct CommitOptions {
  Arguments names = {};
  MaybeString message = {};  ///< Without one, the editor is started.
  MaybeString tag = {};      ///< A branch by tag or number, or a revision number.
  bool local = false;
  bool force = false;
  bool run_module_prog = true;

  /// A number takes the place of the sticky tags.
  bool aflag() const { return is_numeric(tag); }
  WalkOptions walk(bool parse_rcs) const {
    return {.names = names, .local = local, .aflag = aflag(), .parse_rcs = parse_rcs};
  }
};

/// What is to be done with one file.
struct commit_item {
  log_change change;          ///< Its `tag` is the file's sticky tag.
  MaybeString revision = {};  ///< The number to check in to.
  std::string options = {};
};

/// The items of one directory, by file name.
using CommitList = List<commit_item>;

/// The lists of all directories that have something to commit, by `directory_key`.
using CommitPlan = std::map<std::string, CommitList>;

inline std::string directory_key(const std::string& update_dir) {
  return update_dir.empty() ? "." : update_dir;
}

ChangeList changes_of(const CommitList& items);

/// The complaint about a directory, a pipe or a device in place of the working file, which would
/// be recorded as an empty file.
MaybeString special_file_refusal(const file_context& file);

/// The complaint about an added file whose entry holds keyword options that no file can have, as
/// an older version could record. Its RCS file would keep them.
MaybeString added_mode_refusal(const file_context& file, const vers_ts& version);

struct Verdict {
  bool refused = false;                  ///< The reason has been reported.
  std::optional<commit_item> item = {};  ///< Nothing for a file that is up to date.
};

Verdict check_fileproc(const file_context& file, const CommitOptions& options);

/// The check pass, which changes nothing. It reports every refusal, of a file or by a commitinfo
/// filter, and then ends the program if there was one.
CommitPlan plan_commit(const CommitOptions& options);

/// Passes over a directory that is not there, and announces any other.
DirectoryAction check_direntproc(const Subdirectory& directory);

/// The whole command, for a remote root.
int request_commit(const CommitOptions& options);

}  // namespace zeb
