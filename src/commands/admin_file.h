// admin's work on one RCS file.
#pragma once

#include <string>
#include <vector>

#include "base/strings.h"
#include "rcs/edits.h"
#include "workdir/walker.h"

namespace zeb {

/// One of the options that may be repeated, and take effect in the order given.
struct AdminEdit {
  char letter = 0;
  std::string value = {};
};

/// Each text is the value of an option as it was typed.
struct admin_data {
  MaybeString branch = {};
  MaybeString comment = {};
  std::optional<bool> strict_locks = {};
  MaybeString delete_revisions = {};
  MaybeString keyword_mode = {};
  MaybeString description = {};
  bool interactive = false;
  bool quiet = false;
  std::vector<AdminEdit> edits = {};
  Arguments names = {};
};

/// The value of -o: `rev`, `rev1:rev2`, or `rev1::rev2` for what lies between the two.
RevisionRange parse_revision_range(std::string_view text);

/// The options as `admin_fileproc` needs them: with the description itself as the value of -t, and
/// the logins as that of -A. A file that cannot be read is fatal.
admin_data read_named_files(admin_data data);

/// Makes all the changes in one rewrite, or none of them. Returns an error count.
int admin_fileproc(const file_context& file, const admin_data& data);

}  // namespace zeb
