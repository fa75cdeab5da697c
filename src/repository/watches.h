// Who edits a file, who watches it, and telling the watchers.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "repository/fileattr.h"

namespace zeb {

/// Whether working copies of the file are kept read-only.
bool is_watched(FileAttributes& attributes, std::string_view file);

/// Starts or stops keeping them so; also for the `directory_defaults`.
void set_watched(FileAttributes& attributes, std::string_view file, bool watched);

/// One of those who edit or watch a file.
struct Participant {
  std::string user;
  /// Of an editor: since when, on which host and in which directory. Of a watcher: the actions.
  Arguments details;
};

std::vector<Participant> editors_of(FileAttributes& attributes, std::string_view file);
std::vector<Participant> watchers_of(FileAttributes& attributes, std::string_view file);

/// Records that `user` edits the file, or, without a `value`, that they no longer do.
void editor_set(FileAttributes& attributes, std::string_view file, const std::string& user,
                const MaybeString& value);

struct WatchActions {
  bool edit = false;
  bool unedit = false;
  bool commit = false;
};

struct watch_change {
  WatchActions add = {};
  WatchActions remove = {};
  WatchActions add_temporary = {};
  bool remove_temporary = false;
};

/// Changes the caller's own watches on a file, or on the `directory_defaults`.
void watch_modify_watchers(FileAttributes& attributes, std::string_view file,
                           const watch_change& change);

struct Notification {
  char type;  ///< `E` for edit, `U` for unedit, `C` for commit; any other does nothing.
  std::string file;
  std::string where = {};    ///< For an edit: when, on which host and in which directory.
  std::string watches = {};  ///< For an edit: the letters of the temporary watches wanted.
};

/// Records what the caller did to a file of `repository`, and runs the notify filters for those
/// who watch it.
void notify_do(FileAttributes& attributes, const std::string& repository,
               const Notification& notification);

}  // namespace zeb
