// Creating an RCS file from a working file.
#pragma once

#include <string>
#include <string_view>

#include "base/sink.h"
#include "rcs/rcsnode.h"

namespace zeb {

struct VendorBranch {
  std::string number = {};
  std::string tag = {};
  Arguments release_tags = {};  ///< Bound to the branch's first revision.
};

struct NewRcsFile {
  std::string path = {};
  std::string workfile = {};  ///< Gives the text, the permissions and the comment leader.
  std::string message = {};
  MaybeString head = {};          ///< The trunk revision; without it there are no revisions.
  MaybeString keyword_mode = {};  ///< Without `-k`. The caller has consulted the wrappers.
  std::optional<VendorBranch> vendor = {};  ///< Gets a first revision, and is the default branch.
  std::string description = {};
  bool use_file_modtime = false;
  Sink* log = nullptr;   ///< A second place for the error messages.
  bool durable = true;   ///< Otherwise the caller sees to it that the file reaches the disk.
  bool replace = false;  ///< Otherwise it is a failure if something has that name.
};

/// Writes the file, whole or not at all; false after a message. A missing working file and a full
/// disk are fatal. Does nothing under -n.
[[nodiscard]] bool add_rcs_file(const NewRcsFile& file);

/// The node of the file without revisions that `add_rcs_file` would write, from `path`,
/// `workfile`, `keyword_mode` and `description`. The first `RCS_rewrite` or `RCS_checkin` creates
/// the file, and never in place of another.
RcsFile new_rcs_node(const NewRcsFile& file);

/// The comment leader for a file of that name.
std::string_view get_comment(std::string_view name);

}  // namespace zeb
