// Checking a tag or revision that the user typed, before any work is done with it.
#pragma once

#include <string>

#include "base/strings.h"

namespace zeb {

/// The files in which a tag must occur.
struct TagScope {
  Arguments names = {};
  bool local = false;
  bool aflag = false;
  /// The repository directory to search from (`.` for the current one); absent for a search
  /// through the working copy and its repository.
  MaybeString repository = {};
};

/// Ends the program unless the tag is a well-formed number, `BASE`, `HEAD`, or known to occur in
/// the repository. A tag that had to be searched for is remembered in `val-tags`.
void tag_check_valid(const std::string& tag, const TagScope& scope);

/// The same for the value of -j, in which a colon and a date may follow the tag. Before a date the
/// tag may be empty, and stands for the head.
void tag_check_valid_join(const std::string& join, const TagScope& scope);

/// Ends the program if `revision` is numeric and `names` are not exactly one file.
void check_numeric(const MaybeString& revision, const Arguments& names);

}  // namespace zeb
