#include "workdir/classify.h"

#include "base/messages.h"
#include "base/settings.h"
#include "platform/file.h"
#include "rcs/checkout.h"
#include "rcs/keywords.h"
#include "rcs/lookup.h"

namespace zeb {
namespace {

class Classifier {
 public:
  Classifier(const file_context& file, vers_ts& version, bool force_tag_match,
             const ClassifyOptions& options)
      : file_(file), version_(version), force_tag_match_(force_tag_match), options_(options) {}

  FileState classify() {
    if (!version_.entry_version) return version_.revision ? new_in_repository() : unknown();
    if (version_.is_added()) return added();
    if (!can_compare_entry_version()) return FileState::conflict;
    if (version_.is_removed()) return removed();
    return version_.revision ? in_both() : gone_from_repository();
  }

 private:
  FileState unknown() const {
    // A tag or date that leaves the file out is no reason to complain.
    if (force_tag_match_ && (version_.tag || version_.date)) return FileState::unknown;
    if (!present()) return warn(FileState::unknown, "nothing known about ", "");
    if (!settings().really_quiet) suggest_add();
    return FileState::unknown;
  }

  FileState new_in_repository() {
    if (!is_live()) {
      if (!present()) return FileState::up_to_date;
      suggest_add();
      return FileState::unknown;
    }
    if (!present() || options_.pipeout || No_Difference()) return FileState::checkout;
    return warn(FileState::conflict, "move away ", "; it is in the way");
  }

  FileState added() {
    if (!present()) return warn(FileState::remove_entry, "warning: new-born ", " has disappeared");
    follow_line();
    if (!is_live()) return FileState::added;
    return warn(FileState::conflict, "conflict: ",
                version_.rcs->in_attic ? " has been added, but already exists"
                                       : " created independently by second party");
  }

  FileState removed() {
    const bool moved = follow_line();
    if (present()) return warn(FileState::removed, "", " should be removed and is still there");
    if (!is_live()) {
      // A removal pending on the line that the working copy has left is dropped.
      if (!moved) return FileState::remove_entry;
      return warn(FileState::remove_entry, "warning: ", " is not (any longer) pertinent");
    }
    if (version_.revision == version_.entry_version->substr(1)) return FileState::removed;
    return warn(FileState::conflict, "conflict: removed ", " was modified by second party");
  }

  FileState gone_from_repository() {
    if (version_.stamp_matches()) {
      return warn(FileState::remove_entry, "", " is no longer in the repository");
    }
    if (present() && !No_Difference()) return modified_but_gone();
    return warn(FileState::remove_entry, "warning: ", " is not (any longer) pertinent");
  }

  FileState in_both() {
    if (!present()) {
      if (settings().command_name != "update") return FileState::checkout;
      return warn(FileState::checkout, "warning: ", " was lost");
    }
    const bool is_current = version_.revision == version_.entry_version;
    if (!version_.stamp_matches() && !No_Difference()) {
      // A dead revision has nothing to merge with, and a commit on top of it would stay hidden.
      if (!is_live()) return modified_but_gone();
      if (!is_current) return FileState::needs_merge;
      sticky_ck();
      return FileState::modified;
    }
    if (!is_current || version_.entry->options != version_.options) return FileState::checkout;
    if (version_.stamp_matches()) sticky_ck();
    return FileState::up_to_date;
  }

  FileState modified_but_gone() const {
    return warn(FileState::conflict, "conflict: ", " is modified but no longer in the repository");
  }

  /// Whether the working file still equals its revision. If so its entry gets the file's stamp,
  /// which saves the comparison next time.
  bool No_Difference() {
    if (!version_.rcs || version_.rcs->path.empty()) return false;
    const std::string revision = version_.entry_version.value_or(c_str(version_.revision));
    const std::string options = version_.entry ? version_.entry->options : "";
    if (RCS_cmp_file(*version_.rcs, {.rev = revision, .options = options_to_compare(options)},
                     file_.file)) {
      return false;
    }
    // The stamp from before the comparison, so that an edit made since will still show.
    Entnode entry = version_.make_entry(file_.file, revision, *version_.file_stamp);
    entry.options = options;
    version_.entry = entry;
    file_.entries->Register(std::move(entry));
    return true;
  }

  /// The entry's keyword options, unless they ask for a mode that is none, as an older version
  /// could record. The file's own then takes its place, with a warning that names the entry.
  std::string options_to_compare(const std::string& options) const {
    if (!options.starts_with("-k") || is_keyword_mode(std::string_view(options).substr(2))) {
      return options;
    }
    error("warning: %s: unknown keyword mode `%s'; using `-k%s'", file_.fullname.c_str(),
          options.c_str(), std::string(keyword_mode_name(*version_.rcs, "")).c_str());
    return "";
  }

  /// Gives the entry the tag and date in force, and their options.
  void sticky_ck() { take_sticky_settings(version_.options); }

  /// Puts an addition or removal on the line of the tag and date in force, so that its commit
  /// goes there, or so that the line's revision decides its state from now on. Its options stay:
  /// those of an added file are recorded nowhere else. Returns whether the line changed.
  bool follow_line() { return take_sticky_settings(version_.entry->options); }

  bool take_sticky_settings(const std::string& options) {
    if (!options_.aflag && !version_.tag && !version_.date) return false;
    if (version_.entry->tag == version_.tag && version_.entry->date == version_.date) return false;
    Entnode entry = version_.make_entry(file_.file, *version_.entry_version, *version_.entry_stamp);
    entry.options = options;
    entry.conflict = version_.conflict;
    version_.entry = entry;
    file_.entries->Register(std::move(entry));
    return true;
  }

  bool present() const { return version_.file_stamp.has_value(); }

  /// Whether the file, or the repository's revision of a removed file, is to be set against the
  /// revision that the entry names. Any other file is replaced or forgotten without a look.
  bool compares_entry_version() const {
    return version_.is_removed() ? !present() : present() && !version_.stamp_matches();
  }

  /// Reports the file if it is to be compared but cannot be. A removal compares numbers only.
  bool can_compare_entry_version() const {
    if (!compares_entry_version()) return true;
    return check_entry_comparable(file_, version_);
  }

  bool is_live() const {
    return version_.revision && !RCS_isdead(*version_.rcs, *version_.revision);
  }

  /// Prints the file's name between two texts, unless under -Q, and returns `state`.
  FileState warn(FileState state, const char* before, const char* after) const {
    if (!settings().really_quiet) error("%s%s%s", before, file_.fullname.c_str(), after);
    return state;
  }

  void suggest_add() const {
    error("use `%s add' to create an entry for %s", settings().program_name.c_str(),
          file_.fullname.c_str());
  }

  const file_context& file_;
  vers_ts& version_;
  bool force_tag_match_;
  ClassifyOptions options_;
};

}  // namespace

Classification Classify_File(const file_context& file, const Selection& selection,
                             const ClassifyOptions& options) {
  vers_ts version = Version_TS(file, selection);
  const FileState state = Classifier(file, version, selection.force_tag_match, options).classify();
  return {state, std::move(version)};
}

bool file_has_markers(const file_context& file) {
  constexpr std::string_view closing_marker = "\n>>>>>>> ";
  File working = File::open(file.file, Mode::binary);
  if (!working) fatal(errno, "cannot open %s", file.fullname.c_str());
  const MaybeString text = working.read_all();
  if (!text) error(errno, "cannot read %s", file.fullname.c_str());
  if (!working.close()) error(errno, "cannot close %s", file.fullname.c_str());
  return text && (text->starts_with(closing_marker.substr(1)) ||
                  text->find(closing_marker) != std::string::npos);
}

}  // namespace zeb
