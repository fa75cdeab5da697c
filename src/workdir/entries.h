// `ZEB/Entries`: what the current directory knows about its files and subdirectories.
#pragma once

#include <string>
#include <string_view>

#include "base/list.h"
#include "base/strings.h"
#include "platform/file.h"
#include "workdir/sticky.h"
#include "workdir/time_stamp.h"

namespace zeb {

struct Entnode {
  enum class Kind { file, subdirectory };
  Kind kind = Kind::file;
  std::string name;
  std::string version = {};    ///< `0` for an added file; `-` and the revision for a removed one.
  std::string timestamp = {};  ///< A `time_stamp`, or a text that never equals one.
  std::string options = {};
  MaybeString tag = {};
  MaybeString date = {};
  MaybeString conflict = {};  ///< The file's time stamp after a merge with conflicts.
};

/// The stamp of a merged file's entry when the one it had would hide the merge.
inline constexpr const char* merged_stamp = "Result of merge";

/// The stamp of a file that has been added and not yet committed.
inline std::string initial_stamp(std::string_view name) { return concat("Initial ", name); }

/// The entries of the current directory, which must be current whenever they are changed.
///
/// Each change is appended to `ZEB/Entries.Log` at once, so nothing is lost if the program ends
/// before `Entries_Close`. Under -n changes stay in memory.
class Entries {
 public:
  /// With `aflag` (-A), sticky tags, dates and options are to be reset.
  static Entries Entries_Open(bool aflag = false, const MaybeString& update_dir = {});

  /// Those of a working directory that -n has kept from being made, with the sticky settings
  /// that it would have had.
  static Entries none_yet(Sticky sticky) {
    Entries entries;
    entries.sticky_ = std::move(sticky);
    entries.subdirs_known_ = true;
    return entries;
  }

  /// Folds the log into `ZEB/Entries`.
  void Entries_Close();

  /// The entry for this file name, or null. Valid until that entry is replaced or removed.
  const Entnode* find(std::string_view name) const;
  const List<Entnode>& all() const { return entries_; }

  /// Adds or replaces a file's entry. The program will not end within the second of its stamps.
  void Register(Entnode entry);
  void Scratch_Entry(const std::string& name);

  /// Whether every working subdirectory has an entry.
  bool subdirs_known() const { return subdirs_known_; }
  void Subdirs_Known();
  void Subdir_Register(const std::string& name);
  void Subdir_Deregister(const std::string& name);

  /// Whether some entries could not be read, which has been reported.
  bool incomplete() const { return incomplete_; }

  bool aflag() const { return aflag_; }
  /// The directory's own tag or date, as it was when the entries were opened.
  const Sticky& sticky() const { return sticky_; }

 private:
  void read_entries(const MaybeString& update_dir);
  bool apply_log();
  void AddEntryNode(Entnode entry);
  void remove_node(std::string_view name);
  void log_change(char command, const Entnode& entry);
  bool open_log();
  void write_entries();

  List<Entnode> entries_;
  File log_;  // Open from the first change on.
  Sticky sticky_;
  bool aflag_ = false;
  bool subdirs_known_ = false;
  bool incomplete_ = false;  // Something could not be read, and a rewrite would lose it.
};

/// The same for a directory whose entries are not open (the current one for an empty `parent`).
/// Nothing happens if it is no working directory.
void Subdir_Register(const std::string& parent, const std::string& name);
void Subdir_Deregister(const std::string& parent, const std::string& name);

}  // namespace zeb
