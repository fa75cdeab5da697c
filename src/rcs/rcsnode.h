// The parsed RCS file, and how to get one.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/list.h"
#include "base/strings.h"

namespace zeb {

inline constexpr const char* rcs_suffix = ",v";

/// The subdirectory for the files whose trunk is dead.
inline constexpr const char* attic_dir = "Attic";

/// `repository/file,v` and `repository/Attic/file,v`.
std::string rcs_path(std::string_view repository, std::string_view file);
std::string attic_path(std::string_view repository, std::string_view file);

/// The last component of an RCS file's path, without its `,v`.
std::string working_name(std::string_view path);

/// A phrase that means nothing to us, kept to be written again.
struct RcsField {
  std::string key = {};
  std::string value = {};
};
using RcsFields = std::vector<RcsField>;

/// How many lines an edit script adds and deletes.
struct LineCounts {
  std::size_t added = 0;
  std::size_t deleted = 0;
};

/// One revision. A text that the file does not give is empty.
struct rcsvers {
  std::string version = {};
  std::string date = {};
  std::string author = {};
  std::string state = {};
  MaybeString next = {};                   ///< Older on the trunk, newer on a branch.
  std::vector<std::string> branches = {};  ///< The first revision of each that starts here.
  RcsFields other_delta = {};

  // Filled by `RCS_fully_parse`.
  std::string log = {};
  std::optional<LineCounts> changes = {};  ///< Of its own edit script; the head has none.

  // These take the place of what the file holds, until `RCS_rewrite` has stored them.
  MaybeString new_log = {};
  MaybeString new_text = {};  ///< The whole text for the head, else an edit script.

  bool made_here = false;  ///< Checked in through this node.
  bool unwritten = false;  ///< And not yet in the file.

  bool dead() const { return state == "dead"; }
};

class DeltaStore;

/// One RCS file, as it was when it was opened, with the edits made in memory since. It reads
/// through a descriptor of its own, so it does not mind if the file is renamed or replaced.
struct rcsnode {
  std::string path = {};  ///< Where `RCS_rewrite` writes. Whoever moves the file sets it.
  bool in_attic = false;  ///< `RCS_parse` found it there.

  MaybeString head = {};
  MaybeString branch = {};  ///< The default branch.
  MaybeString expand = {};  ///< The keyword mode, without `-k`.

  /// While this is set, all that follows is still unread: see `RCS_reparsercsfile`.
  bool head_only = false;

  /// By number, in file order. No links form a circle, but one may name a missing revision.
  List<rcsvers> versions = {};
  std::vector<std::string> access = {};
  bool strict_locks = false;
  MaybeString comment = {};
  std::string desc = {};
  RcsFields other = {};

  // Raw text until `RCS_symbols` or `RCS_getlocks` turns it into the list.
  std::string symbols_data = {};
  std::string locks_data = {};
  List<std::string> symbols = {};
  List<std::string> locks = {};

  /// For `RCS_rewrite` to give the file. Without them it keeps those that it has.
  std::optional<mode_t> permissions = {};

  // The rest is the engine's own.
  NameList outdated = {};                  ///< Deleted, but their delta texts are still stored.
  std::shared_ptr<DeltaStore> store = {};  ///< Null for a file that has never been written.
};

/// Null stands for no file.
using RcsFile = std::shared_ptr<rcsnode>;

/// Opens the RCS file of `file` in `repository` or its Attic, and reads the head, the default
/// branch and the keyword mode. Null without a word if there is none. One that cannot be opened
/// or is no RCS file is fatal, so that no caller takes it for a file that is not there.
RcsFile RCS_parse(std::string_view file, std::string_view repository);

/// The same for a given path, but null after a message if it cannot be opened or is no RCS file.
RcsFile RCS_parsercsfile(const std::string& path);

/// Reads everything but the delta texts, unless that has been done; it discards no edit.
/// Every operation of the engine does so when it needs to. Damage is fatal.
void RCS_reparsercsfile(rcsnode& rcs);

/// Also gives each revision its `log` and `changes`.
void RCS_fully_parse(rcsnode& rcs);

}  // namespace zeb
