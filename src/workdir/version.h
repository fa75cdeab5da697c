// What the entries, the repository and the disk say about one file.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "base/strings.h"
#include "rcs/rcsnode.h"
#include "workdir/entries.h"
#include "workdir/walker.h"

namespace zeb {

/// Which revision a command asks for. What it leaves open, the sticky settings decide.
struct Selection {
  std::string options = {};  ///< `-k` and a keyword mode, or empty.
  MaybeString tag = {};
  MaybeString date = {};
  bool force_tag_match = true;  ///< A file without the tag or date has no revision, not its head.
};

struct vers_ts {
  MaybeString entry_version;  ///< Absent when the file has no entry.
  MaybeString entry_stamp;
  MaybeString conflict;
  std::optional<Entnode> entry;  ///< A copy; it may be that of a subdirectory.

  MaybeString file_stamp;  ///< Absent when there is no working file.

  RcsFile rcs;
  MaybeString revision;      ///< The repository's revision for the tag and date.
  MaybeString tag_revision;  ///< The tag itself if it is a plain one, or else that revision.

  // In force, from the command or else the sticky settings.
  std::string options;
  MaybeString tag;
  MaybeString date;
  bool nonbranch = false;

  bool is_added() const { return entry_version == "0"; }
  bool is_removed() const { return entry_version && entry_version->starts_with('-'); }
  bool stamp_matches() const { return file_stamp && file_stamp == entry_stamp; }

  /// An entry for the file with the options, tag and date in force, and no conflict marker.
  Entnode make_entry(const std::string& file, std::string version, std::string stamp) const;
};

/// Whether an entry can hold this version: `0`, or a revision number, also after the `-` of a
/// removal.
bool is_entry_version(std::string_view version);

/// False, after an error that names the file, if its entry holds a version that is no revision:
/// nothing can be compared with what the file was checked out from.
bool check_entry_version(const file_context& file, const vers_ts& version);

/// False, after an error that names the file, if its entry, or that of its removal, names a
/// revision that its RCS file does not hold (`admin -o` may have removed it): nothing can be
/// compared with what the file was checked out from.
bool check_entry_revision(const file_context& file, const vers_ts& version);

/// Both checks, for a file to be compared with what its entry names. A removal compares numbers
/// only, and its revision is not looked for.
bool check_entry_comparable(const file_context& file, const vers_ts& version);

enum class FileTime { kept, set_to_revision };

vers_ts Version_TS(const file_context& file, const Selection& selection,
                   FileTime time = FileTime::kept);

}  // namespace zeb
