#include "commands/diff_file.h"

#include "base/messages.h"
#include "base/output.h"
#include "platform/filesystem.h"
#include "platform/paths.h"
#include "rcs/lookup.h"
#include "rcs/merge.h"
#include "workdir/version.h"

namespace zeb {
namespace {

enum class DiffKind { error, added, removed, different, same };

/// Whether the file is known to equal its own revision without a look into either.
bool is_untouched(const file_context& file, const DiffCommandOptions& options) {
  if (options.sides.first.given() || !file.entries) return false;
  const Entnode* entry = file.entries->find(file.file);
  return entry && starts_with_digit(entry->version) && entry->version != "0" &&
         (options.keyword_option.empty() || options.keyword_option == entry->options) &&
         time_stamp(file.file) == entry->timestamp && isfile(rcs_path(file.repository, file.file));
}

class FileComparison {
 public:
  FileComparison(const file_context& file, const DiffCommandOptions& options)
      : file_(file), options_(options), version_(Version_TS(file, {})) {}

  int run();

 private:
  // Each of these prints its message if the answer is `error`.
  DiffKind choose_two_revisions();
  DiffKind classify_working_file() const;
  DiffKind diff_file_nodiff(DiffKind kind);
  DiffKind allow_for_dead_revisions(DiffKind kind) const;
  DiffKind one_sided(DiffKind kind) const;
  DiffKind not_found(const Side& side, DiffKind kind) const;

  MaybeString look_up(const Side& side) const;
  bool compares_base() const;
  MaybeString base_revision() const;
  bool is_dead(const MaybeString& revision) const;
  const std::string& keyword_option() const;

  std::optional<ComparedText> working_text() const;
  int print_whole_file(DiffKind kind) const;
  int print_differences() const;

  const file_context& file_;
  const DiffCommandOptions& options_;
  const vers_ts version_;
  MaybeString use_rev1_;
  MaybeString use_rev2_;  // Absent for the working file.
};

int FileComparison::run() {
  if (!check_entry_version(file_, version_)) return diff_trouble;
  if (compares_base() && !check_entry_revision(file_, version_)) return diff_trouble;
  const DiffKind kind = allow_for_dead_revisions(options_.sides.second.given()
                                                     ? choose_two_revisions()
                                                     : diff_file_nodiff(classify_working_file()));
  if (kind == DiffKind::same) return diff_same;
  if (kind == DiffKind::error) return diff_trouble;
  print("Index: %s\n", file_.fullname.c_str());
  return kind == DiffKind::different ? print_differences() : print_whole_file(kind);
}

DiffKind FileComparison::choose_two_revisions() {
  const auto& [first, second] = options_.sides;
  use_rev1_ = look_up(first);
  use_rev2_ = look_up(second);
  if (use_rev1_ == use_rev2_) return DiffKind::same;
  if (!use_rev1_) return not_found(first, DiffKind::added);
  if (!use_rev2_) return not_found(second, DiffKind::removed);
  return DiffKind::different;
}

/// What the entry and the disk say. `different` means no more than that there is a file to compare.
DiffKind FileComparison::classify_working_file() const {
  if (version_.is_added()) return one_sided(DiffKind::added);
  if (version_.is_removed()) return one_sided(DiffKind::removed);

  const Side& first = options_.sides.first;
  const char* name = file_.fullname.c_str();
  if (version_.entry_version) {
    if (version_.rcs && version_.file_stamp) return DiffKind::different;
    error(version_.rcs ? "cannot find %s" : "cannot find revision control file for %s", name);
  } else if (!first.given() || !version_.rcs) {
    error("I know nothing about %s", name);
  } else if (options_.empty_files) {
    return DiffKind::removed;
  } else if (look_up(first)) {
    error("%s no longer exists, no comparison available", name);
  }
  return DiffKind::error;
}

/// Chooses the revision to set against the working file, and sees whether the two differ.
DiffKind FileComparison::diff_file_nodiff(DiffKind kind) {
  if (kind == DiffKind::error) return kind;
  const Side& first = options_.sides.first;
  const bool unmodified = kind == DiffKind::different && version_.stamp_matches();
  if (first.given()) {
    use_rev1_ = look_up(first);
    // An unmodified file is its revision, unless that has been removed from the file since.
    if (unmodified && find_revision(*version_.rcs, *version_.entry_version)) {
      use_rev2_ = version_.entry_version;
    }
    if (!use_rev1_) {
      return not_found(first, kind == DiffKind::removed ? DiffKind::same : DiffKind::added);
    }
    if (use_rev2_) return use_rev1_ == use_rev2_ ? DiffKind::same : DiffKind::different;
  } else {
    if (unmodified && keyword_option() == version_.options) return DiffKind::same;
    use_rev1_ = base_revision();
  }
  if (kind != DiffKind::different || is_dead(use_rev1_)) return kind;
  return RCS_cmp_file(*version_.rcs, {.rev = use_rev1_, .options = keyword_option()}, file_.file)
             ? DiffKind::different
             : DiffKind::same;
}

/// A dead revision has a text, but stands for the absence of the file.
DiffKind FileComparison::allow_for_dead_revisions(DiffKind kind) const {
  if (kind == DiffKind::added) return is_dead(use_rev2_) ? DiffKind::same : kind;
  if (kind == DiffKind::removed) return is_dead(use_rev1_) ? DiffKind::same : kind;
  if (kind != DiffKind::different) return kind;
  if (is_dead(use_rev1_)) return is_dead(use_rev2_) ? DiffKind::same : one_sided(DiffKind::added);
  return is_dead(use_rev2_) ? one_sided(DiffKind::removed) : kind;
}

/// `kind`, which is `added` or `removed`, if -N allows it.
DiffKind FileComparison::one_sided(DiffKind kind) const {
  if (options_.empty_files) return kind;
  error("%s %s, no comparison available", file_.fullname.c_str(),
        kind == DiffKind::added ? "is a new entry" : "was removed");
  return DiffKind::error;
}

/// `kind` if -N allows a side that has no revision.
DiffKind FileComparison::not_found(const Side& side, DiffKind kind) const {
  if (options_.empty_files) return kind;
  if (side.tag) {
    error("tag %s is not in file %s", side.tag->c_str(), file_.fullname.c_str());
  } else {
    error("no revision for date %s in file %s", side.date->c_str(), file_.fullname.c_str());
  }
  return DiffKind::error;
}

MaybeString FileComparison::look_up(const Side& side) const {
  if (!version_.rcs) return std::nullopt;
  if (side.tag == "BASE") return base_revision();
  if (side.tag != "HEAD") {
    return RCS_getversion(*version_.rcs, {.tag = side.tag, .date = side.date});
  }
  // Here the head is that of the branch which the working copy follows.
  return version_.revision ? RCS_branch_head(*version_.rcs, *version_.revision) : std::nullopt;
}

/// Whether one side is the revision that the entry stands for.
bool FileComparison::compares_base() const {
  const auto& [first, second] = options_.sides;
  return !first.given() || first.tag == "BASE" || second.tag == "BASE";
}

/// The revision that the entry stands for, also when the file is to be removed.
MaybeString FileComparison::base_revision() const {
  if (version_.is_added()) return std::nullopt;
  return version_.is_removed() ? version_.entry_version->substr(1) : version_.entry_version;
}

bool FileComparison::is_dead(const MaybeString& revision) const {
  return revision && version_.rcs && RCS_isdead(*version_.rcs, *revision);
}

const std::string& FileComparison::keyword_option() const {
  return options_.keyword_option.empty() ? version_.options : options_.keyword_option;
}

std::optional<ComparedText> FileComparison::working_text() const {
  const Mode mode = keyword_option() == "-kb" ? Mode::binary : Mode::text;
  auto file = read_working_file("diff", file_.file, mode);
  if (!file) return std::nullopt;
  return ComparedText{
      .name = file_.file, .bytes = std::move(file->text), .modified = file->status.st_mtime};
}

int FileComparison::print_whole_file(DiffKind kind) const {
  const bool added = kind == DiffKind::added;
  const MaybeString& revision = added ? use_rev2_ : use_rev1_;
  if (revision && !version_.rcs) {
    error("cannot find revision control file for %s", file_.fullname.c_str());
    return diff_trouble;
  }
  print("%s\nRCS file: %s\ndiff -N %s\n", std::string(67, '=').c_str(), file_.file.c_str(),
        file_.file.c_str());
  const auto text =
      revision
          ? revision_text(*version_.rcs, {.rev = revision, .options = keyword_option()}, file_.file)
          : working_text();
  if (!text) return diff_trouble;
  const ComparedText nothing{.name = null_device()};
  return diff_texts(options_.engine_options, (added ? nothing : *text).borrow(),
                    (added ? *text : nothing).borrow(), standard_output());
}

int FileComparison::print_differences() const {
  rcsnode& rcs = *version_.rcs;
  Arguments labels;
  if (options_.labels < 1) labels.push_back(make_file_label(file_.fullname, use_rev1_, rcs));
  if (options_.labels < 2) labels.push_back(make_file_label(file_.fullname, use_rev2_, rcs));
  return RCS_exec_rcsdiff(rcs, {.diff_options = options_.engine_options,
                                .options = keyword_option(),
                                .rev1 = use_rev1_.value(),
                                .rev2 = use_rev2_,
                                .labels = labels,
                                .workfile = file_.file});
}

}  // namespace

int diff_fileproc(file_context& file, const DiffCommandOptions& options) {
  if (is_untouched(file, options)) return diff_same;
  if (!file.repository.empty()) file.rcs = RCS_parse(file.file, file.repository);
  return FileComparison(file, options).run();
}

}  // namespace zeb
