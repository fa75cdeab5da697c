// The first pass of a local commit: which files have changed, and whether they may be committed.

#include "base/messages.h"
#include "base/revnum.h"
#include "base/settings.h"
#include "commands/commit.h"
#include "commands/shared.h"
#include "platform/filesystem.h"
#include "rcs/keywords.h"
#include "rcs/lookup.h"
#include "repository/admin_files.h"

namespace zeb {
namespace {

using Kind = log_change::Kind;

/// For -r with a number on the trunk, which the file need not have reached yet.
Classification classify_for_trunk(const file_context& file, const std::string& number) {
  Classification now = Classify_File(file, {}, {.aflag = true});
  if (now.state != FileState::up_to_date && now.state != FileState::modified &&
      now.state != FileState::added) {
    return now;
  }
  Classification there = Classify_File(file, {.tag = number}, {.aflag = true});
  if (there.state == FileState::remove_entry ||
      (there.state == FileState::conflict && now.state == FileState::modified)) {
    there.state = FileState::modified;
  }
  return there;
}

/// For -r with a number on a branch. If that has no revisions, its branch point stands in.
Classification classify_for_branch(const file_context& file, const std::string& number) {
  const std::string branch = is_branch_number(number) ? number : truncate_revnum(number);
  Classification found = Classify_File(file, {.tag = branch}, {.aflag = true});
  if (found.state == FileState::remove_entry || found.state == FileState::conflict) {
    found = Classify_File(file, {.tag = truncate_revnum(branch)}, {.aflag = true});
    if (found.state == FileState::up_to_date || found.state == FileState::remove_entry) {
      found.state = FileState::modified;
    }
  }
  found.version.tag = number;
  return found;
}

/// Prints nothing, and changes nothing on disk.
Classification classify_file_internal(const file_context& file, const MaybeString& tag) {
  const ScopedValue noexec(settings().noexec, true);
  const ScopedValue quiet(settings().quiet, true);
  const ScopedValue really_quiet(settings().really_quiet, true);
  if (!is_numeric(tag)) return Classify_File(file, {.tag = tag});
  return numdots(*tag) <= 1 ? classify_for_trunk(file, *tag) : classify_for_branch(file, *tag);
}

/// Whether the tag is a plain one that the change cannot be committed on. A join can add a file
/// under such a tag; committing it would turn the tag into a branch, and alter what it stands for.
bool needs_a_branch(const file_context& file, Kind kind, const std::string& tag) {
  if (kind == Kind::modified) return !RCS_isbranch(file.rcs.get(), tag);
  if (kind != Kind::added || is_numeric(tag)) return false;
  const Sticky& directory = file.entries->sticky();
  if (directory.nonbranch && directory.tag == tag) return true;
  return file.rcs && RCS_getversion(*file.rcs, {.tag = tag}) && !RCS_nodeisbranch(*file.rcs, tag);
}

// Each of these gives the reason for refusing a file, if there is one.

MaybeString sticky_refusal(const file_context& file, Kind kind, const vers_ts& version) {
  const char* name = file.fullname.c_str();
  if (version.date) return format("cannot commit with sticky date for file `%s'", name);
  if (version.tag && needs_a_branch(file, kind, *version.tag)) {
    return format("sticky tag `%s' for file `%s' is not a branch", c_str(version.tag), name);
  }
  return std::nullopt;
}

MaybeString conflict_refusal(const file_context& file, const vers_ts& version) {
  if (!version.conflict) return std::nullopt;
  const char* name = file.fullname.c_str();
  if (version.conflict == version.file_stamp) {
    return format("file `%s' had a conflict and has not been modified", name);
  }
  if (file_has_markers(file)) {
    error("warning: file `%s' seems to still contain conflict indicators", name);
  }
  return std::nullopt;
}

MaybeString removal_refusal(const file_context& file, const vers_ts& version) {
  const char* name = file.fullname.c_str();
  if (version.file_stamp) return format("%s should be removed and is still there", name);
  if (!is_numeric(version.tag)) return std::nullopt;
  return format("cannot remove file `%s' which has a numeric sticky tag of `%s'", name,
                c_str(version.tag));
}

MaybeString addition_refusal(const file_context& file, const vers_ts& version) {
  const char* name = file.fullname.c_str();
  if (const std::string path = rcs_path(file.repository, file.file);
      !version.tag && isreadable(path)) {
    return format("cannot add file `%s' when RCS file `%s' already exists", name, path.c_str());
  }
  if (!is_numeric(version.tag) || numdots(*version.tag) <= 1) return std::nullopt;
  return format("cannot add file `%s' with revision `%s'; must be on trunk", name,
                c_str(version.tag));
}

MaybeString refusal(const file_context& file, Kind kind, const vers_ts& version,
                    const CommitOptions& options) {
  if (!options.aflag()) {
    if (MaybeString reason = sticky_refusal(file, kind, version)) return reason;
  }
  if (kind == Kind::removed) return removal_refusal(file, version);
  if (MaybeString reason = special_file_refusal(file)) return reason;
  if (kind == Kind::added) {
    if (MaybeString reason = added_mode_refusal(file, version)) return reason;
    return addition_refusal(file, version);
  }
  return options.force ? std::nullopt : conflict_refusal(file, version);
}

Verdict judge(const file_context& file, Kind kind, const vers_ts& version,
              const CommitOptions& options) {
  if (const MaybeString reason = refusal(file, kind, version, options)) {
    error("%s", reason->c_str());
    return {.refused = true};
  }
  commit_item item{
      .change = {.kind = kind, .tag = version.tag, .old_revision = version.entry_version},
      .options = version.options};
  if (is_numeric(version.tag)) {
    item.revision = version.tag;
  } else if (version.tag && file.rcs) {
    item.revision = RCS_whatbranch(*file.rcs, *version.tag);
  }
  // The keyword mode of an added file is recorded nowhere else, so a number must not reset it.
  if (kind == Kind::added && item.options.empty()) item.options = version.entry->options;
  return {.item = std::move(item)};
}

/// Returns an error count.
int run_commitinfo(const std::string& repository, const CommitList& items) {
  Arguments arguments = {repository};
  for (const auto& item : items) arguments.push_back(item.key);
  const auto precommit_proc = [&](const std::string& /*repository*/, const std::string& filter) {
    return run_check_filter(filter, arguments, [](int errnum, const char* program) {
      error(errnum, "cannot find pre-commit filter `%s'", program);
    });
  };
  const int objections = Parse_Info("commitinfo", repository, precommit_proc, AllLines::applied);
  if (objections > 0) error("Pre-commit check failed");
  return objections;
}

}  // namespace

ChangeList changes_of(const CommitList& items) {
  ChangeList changes;
  for (const auto& [name, item] : items) changes.addnode(name, item.change);
  return changes;
}

MaybeString special_file_refusal(const file_context& file) {
  const auto status = file_status(file.file);
  if (!status || S_ISREG(status->st_mode)) return std::nullopt;
  return format("cannot commit `%s': it is not a regular file", file.fullname.c_str());
}

MaybeString added_mode_refusal(const file_context& file, const vers_ts& version) {
  const std::string& options = version.entry->options;
  if (is_keyword_option(without_rcs_version(options))) return std::nullopt;
  return format("cannot add file `%s' with unknown keyword option `%s'", file.fullname.c_str(),
                options.c_str());
}

Verdict check_fileproc(const file_context& file, const CommitOptions& options) {
  const auto [state, version] = classify_file_internal(file, options.tag);
  switch (state) {
    case FileState::up_to_date:
      return options.force ? judge(file, Kind::modified, version, options) : Verdict{};
    case FileState::modified: return judge(file, Kind::modified, version, options);
    case FileState::added: return judge(file, Kind::added, version, options);
    case FileState::removed: return judge(file, Kind::removed, version, options);
    case FileState::unknown: error("nothing known about `%s'", file.fullname.c_str()); break;
    case FileState::conflict:
    case FileState::needs_merge:
    case FileState::checkout:
    case FileState::remove_entry:
      error("Up-to-date check failed for `%s'", file.fullname.c_str());
      break;
  }
  return {.refused = true};
}

DirectoryAction check_direntproc(const Subdirectory& directory) {
  return isdir(directory.name) ? announce("Examining")(directory) : DirectoryAction::skip_all;
}

CommitPlan plan_commit(const CommitOptions& options) {
  CommitPlan plan;
  const auto list_file = [&](file_context& file) {
    Verdict verdict = check_fileproc(file, options);
    if (verdict.item) plan[directory_key(file.update_dir)].addnode(file.file, *verdict.item);
    return verdict.refused ? 1 : 0;
  };
  const auto check_filesdoneproc = [&](int errors, const FinishedDirectory& directory) {
    if (directory.entries && directory.entries->incomplete()) ++errors;
    const auto items = plan.find(directory.update_dir);
    return errors + (items == plan.end() ? 0 : run_commitinfo(directory.repository, items->second));
  };
  const int errors = start_recursion({.file_proc = list_file,
                                      .files_done_proc = check_filesdoneproc,
                                      .dir_enter_proc = check_direntproc},
                                     options.walk(/*parse_rcs=*/true));
  if (errors != 0) fatal("correct above errors first!");
  return plan;
}

}  // namespace zeb
