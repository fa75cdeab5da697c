/*
 * Decides whether a tag or revision from the command line may be used, and ends the program when
 * it may not. Tags that start with a digit are only checked for their characters. The others,
 * unless reserved, are looked up in the `val-tags` database and, failing that, searched for by a
 * walk over the RCS files in the scope. A tag found by that walk is stored, so that a later check
 * can skip the search.
 */
#include "workdir/tag_check.h"

#include "base/messages.h"
#include "base/settings.h"
#include "platform/filesystem.h"
#include "platform/paths.h"
#include "rcs/edits.h"
#include "rcs/lookup.h"
#include "rcs/numbers.h"
#include "repository/layout.h"
#include "repository/mydbm.h"
#include "repository/root.h"
#include "workdir/walker.h"

namespace zeb {
namespace {

bool occurs_in(const TagScope& scope, const std::string& tag) {
  const saved_dir outer;
  if (scope.repository && !change_directory(*scope.repository)) {
    fatal(errno, "cannot change to %s directory", scope.repository->c_str());
  }
  const bool in_working_copy = !scope.repository;
  bool found = false;
  const auto val_fileproc = [&](file_context& file) {
    // After the first match the walk still goes on, since a callback's result only counts errors,
    // but the remaining files are not searched.
    if (!found && file.rcs) found = RCS_gettag(*file.rcs, tag).has_value();
    return 0;
  };
  const auto val_direntproc = [&](const Subdirectory& directory) {
    const bool can_walk =
        isdir(in_working_copy ? join_path(directory.name, admin_dir) : directory.name);
    return can_walk ? DirectoryAction::process : DirectoryAction::skip_all;
  };
  start_recursion({.file_proc = val_fileproc, .dir_enter_proc = val_direntproc},
                  {.names = scope.names,
                   .local = scope.local,
                   .which = {.local = in_working_copy, .repository = true, .attic = true},
                   .aflag = scope.aflag,
                   .lock = WalkLock::read,
                   .parse_rcs = true});
  return found;
}

void check_symbolic(const std::string& tag, const TagScope& scope) {
  const std::string path = admin_file_path("val-tags");
  std::optional<mydbm> valid = mydbm::mydbm_open(path, mydbm::Use::updating);
  // A database that does not exist yet is no failure: the tag is searched for, and the database is
  // made below.
  if (!valid && errno != ENOENT) fatal(errno, "cannot read %s", path.c_str());
  if (valid && valid->mydbm_fetch(tag)) return;
  if (!occurs_in(scope, tag)) fatal("no such tag %s", tag.c_str());
  // The empty tag, as in `-j :date`, stands for the head, and cannot be a key.
  if (settings().noexec || tag.empty()) return;

  if (!valid) valid.emplace(path);
  valid->mydbm_store(tag, "y");
  // Not fatal, because the tag itself has been found; a later check merely has to search again.
  if (!valid->mydbm_close()) error(errno, "cannot create %s", path.c_str());
}

/// The empty tag passes: before the date of `-j :date` it stands for the head.
void check_tag_or_head(const std::string& tag, const TagScope& scope) {
  if (!starts_with_digit(tag)) {
    if (!is_reserved_tag(tag)) check_symbolic(tag, scope);
  } else if (tag.find_first_not_of("0123456789.") != std::string::npos) {
    // `1.2` passes, while `1.2x` ends here.
    fatal("Numeric tag %s contains characters other than digits and '.'", tag.c_str());
  }
}

}  // namespace

void tag_check_valid(const std::string& tag, const TagScope& scope) {
  // Alone, the empty tag names nothing: as a sticky tag it would stop every commit, and a join
  // to it would remove every file.
  if (tag.empty()) RCS_check_tag(tag);
  check_tag_or_head(tag, scope);
}

void tag_check_valid_join(const std::string& join, const TagScope& scope) {
  const std::size_t colon = join.find(':');
  // `1.2:date` is refused, while `v1:date` goes on to check `v1`.
  if (colon != std::string::npos && starts_with_digit(join)) {
    fatal("Numeric join tag %s may not contain a date specifier", join.c_str());
  }
  if (colon == std::string::npos) return tag_check_valid(join, scope);
  check_tag_or_head(join.substr(0, colon), scope);
}

void check_numeric(const MaybeString& revision, const Arguments& names) {
  if (!revision || !starts_with_digit(*revision)) return;
  // No names at all is refused too, since that means a whole directory.
  if (names.size() == 1 && !isdir(names.front())) return;
  error("while processing more than one file:");
  fatal("attempt to specify a numeric revision");
}

}  // namespace zeb
