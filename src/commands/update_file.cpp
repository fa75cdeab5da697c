/*
 * Brings one working file up to date and keeps its entry in step. The constructor classifies the
 * file once, and update_file() picks an operation by that state. A checkout or merge writes the
 * file first and then registers the entry, because the entry depends on the stamp of what was
 * written. With pipeout, pipe_file() takes over and neither entry nor history is touched. The
 * steps of a merge are separate methods because joins use them too.
 */
#include "commands/update_file.h"

#include "base/messages.h"
#include "base/output.h"
#include "base/settings.h"
#include "commands/update_backup.h"
#include "platform/users.h"
#include "rcs/checkout.h"
#include "rcs/keywords.h"
#include "rcs/merge.h"
#include "repository/watches.h"

namespace zeb {
namespace {

/// Entries of old may name a version of RCS in place of a keyword mode.
Entnode without_rcs_version(Entnode entry) {
  // The qualifier is needed: the bare name would find this very function, which hides the one for
  // option strings.
  entry.options = zeb::without_rcs_version(std::move(entry.options));
  return entry;
}

// Goes to the error stream, so that standard output carries nothing but file contents. The
// revision must be set.
void announce_piped(const char* name, const vers_ts& version) {
  zeb_outerr(concat(std::string(67, '='), "\nChecking out ", name, "\nRCS:  ", version.rcs->path,
                    "\nVERS: ", *version.revision, "\n***************\n"));
}

/// A new file has the date of its revision. One that replaces another must look new to `make`.
FileTime time_after_checkout(const vers_ts& before) {
  // An entry without a revision behind it yet, whose stamp starts with "Initial", counts as new as
  // well. Under -n nothing was written, so the time of whatever is on disk must stay.
  const bool is_new = !before.entry_version || before.entry_stamp->starts_with("Initial");
  return is_new && !settings().noexec ? FileTime::set_to_revision : FileTime::kept;
}

}  // namespace

void write_letter(const std::string& fullname, char letter) {
  if (settings().really_quiet) return;
  if (letter == 'U') zeb_output_tagged("+updated");
  // The braces matter: they make a string of two characters, "U ", where parentheses would take
  // the letter as a count of spaces.
  zeb_output_tagged("text", std::string{letter, ' '});
  zeb_output_tagged("fname", fullname);
  zeb_output_tagged("newline");
  if (letter == 'U') zeb_output_tagged("-updated");
}

// Keeps references to its arguments, and name_ points into file.fullname, so all three must
// outlive the object. The options are not const because is_mergeable() moves their wrappers to the
// file's directory.
FileUpdate::FileUpdate(const file_context& file, UpdateOptions& options, HistoryLog& history)
    : file_(file), name_(file.fullname.c_str()), options_(options), history_(history) {
  Classification found =
      Classify_File(file, options.selection, {.aflag = options.aflag, .pipeout = options.pipeout});
  state_ = found.state;
  version_ = std::move(found.version);
}

int FileUpdate::update_file() {
  if (options_.pipeout) return pipe_file();
  switch (state_) {
    case FileState::unknown:
    case FileState::up_to_date: break;
    case FileState::needs_merge:
      // Under -n the merge is not tried, so its outcome is unknown; the file is reported and
      // counted as a conflict.
      if (!settings().noexec) return merge_file();
      [[fallthrough]];
    case FileState::conflict: write_letter(file_.fullname, 'C'); return 1;
    case FileState::modified: return report_modified();
    case FileState::checkout: return checkout_file(version_, Adding::no);
    case FileState::added: write_letter(file_.fullname, 'A'); break;
    case FileState::removed: write_letter(file_.fullname, 'R'); break;
    case FileState::remove_entry: scratch_file(); break;
  }
  return 0;
}

int FileUpdate::pipe_file() {
  switch (state_) {
    case FileState::unknown:
    case FileState::added:
    case FileState::remove_entry: return 0;
    case FileState::conflict: return 1;
    // What is printed comes from the repository: a modified file appears without its edits, and a
    // removed one appears too if it has a revision.
    default: return version_.revision ? checkout_file(version_, Adding::no) : 0;
  }
}

int FileUpdate::report_modified() {
  if (version_.conflict) {
    // The conflict field holds the file's stamp right after a merge with conflicts. If it still
    // equals the present stamp, nobody has touched the file since; if it differs, the file was
    // edited, but markers left in it still count as a conflict.
    if (version_.conflict == version_.file_stamp || file_has_markers(file_)) {
      write_letter(file_.fullname, 'C');
      return 1;
    }
    // The conflict is settled: the new entry keeps version and stamp but has no conflict set, so
    // later updates report a plain 'M'.
    file_.entries->Register(
        version_.make_entry(file_.file, *version_.revision, *version_.entry_stamp));
  }
  write_letter(file_.fullname, 'M');
  return 0;
}

void FileUpdate::scratch_file() {
  record_history('W', "");
  file_.entries->Scratch_Entry(file_.file);
  remove_working_file("unable to remove");
}

int FileUpdate::checkout_file(const vers_ts& wanted, Adding adding) {
  // A dead revision has no contents to write; record_checkout() then removes the file instead. If
  // the writing fails, the entry is left as it was and still describes the old file.
  if (!RCS_isdead(*wanted.rcs, *wanted.revision) && !write_revision(wanted)) {
    error("could not check out %s", name_);
    return 1;
  }
  if (!options_.pipeout) record_checkout(wanted, adding);
  return 0;
}

bool FileUpdate::write_revision(const vers_ts& wanted) {
  const CheckoutRequest request{
      .rev = wanted.revision, .tag = wanted.tag_revision, .options = wanted.options};
  if (options_.pipeout) {
    if (!settings().quiet) announce_piped(name_, wanted);
    return RCS_checkout_to_output(*wanted.rcs, request);
  }
  // A watched file comes out read-only even if zebwrite is set.
  const bool writable = settings().zebwrite && !is_watched(*file_.attributes, file_.file);
  return RCS_checkout_to_file(*wanted.rcs, request, file_.file,
                              writable ? Access::writable : Access::read_only);
}

void FileUpdate::record_checkout(const vers_ts& wanted, Adding adding) {
  editor_set(*file_.attributes, file_.file, getcaller(), std::nullopt);
  watch_modify_watchers(*file_.attributes, file_.file, {.remove_temporary = true});

  const bool dead = RCS_isdead(*wanted.rcs, *wanted.revision);
  // Looked up again now that the file is written, since the entry needs the new stamp. Whether the
  // file is new is judged by `wanted`, which was looked up before the checkout.
  const vers_ts now =
      Version_TS(file_, options_.selection, dead ? FileTime::kept : time_after_checkout(wanted));
  if (dead) {
    if (now.entry_version) error("warning: %s is not (any longer) pertinent", name_);
    file_.entries->Scratch_Entry(file_.file);
    remove_working_file("cannot remove");
  } else {
    // Version "0" marks a file that a join brings in as added, not yet committed here.
    const std::string version = adding == Adding::yes ? "0" : *wanted.revision;
    file_.entries->Register(
        without_rcs_version(now.make_entry(file_.file, version, now.file_stamp.value_or(""))));
  }
  // Other commands share this code but leave no 'U' record.
  if (settings().command_name == "update") record_history('U', now.revision.value_or(""));
  if (!dead) write_letter(file_.fullname, 'U');
}

int FileUpdate::merge_file() {
  if (!is_mergeable()) return replace_nonmergeable();
  const std::string& from = *version_.entry_version;
  const std::string& to = *version_.revision;
  const std::string backup = prepare_merge();
  const bool conflicts = merge_revisions(from, to);
  // Recorded before the comparison below, as the entry must move to the new revision even if the
  // merge changed nothing. With entry 1.3 and revision 1.5, it says 1.5 from here on.
  record_merge(to, conflicts);

  // The backup is the file as it was before the merge, so equal contents mean that the user
  // already had these changes.
  if (!xcmp(backup, file_.file)) {
    print("%s already contains the differences between %s and %s\n", name_, from.c_str(),
          to.c_str());
    record_history('G', to);
    return 0;
  }
  if (conflicts) error("conflicts found in %s", name_);
  write_letter(file_.fullname, conflicts ? 'C' : 'M');
  record_history(conflicts ? 'C' : 'G', to);
  // Conflicts are not counted as an error here. The entry remembers them, and the next update
  // reports them through report_modified().
  return 0;
}

int FileUpdate::replace_nonmergeable() {
  // The edits cannot be merged, so they survive only in this backup, which must exist before the
  // checkout replaces the file.
  const std::string backup = back_up_for_replacement(file_.file, *version_.entry_version);
  if (checkout_file(version_, Adding::no) != 0) return 1;
  report_nonmergeable(*version_.revision, backup);
  record_history('C', *version_.revision);
  return 0;
}

bool FileUpdate::is_mergeable() {
  // The wrappers depend on the directory, so they must be switched to this one before they are
  // asked about the file.
  options_.wrappers.enter_directory(file_.update_dir);
  return version_.options != "-kb" && !options_.wrappers.wrap_merge_is_copy(file_.file);
}

/// Returns the name of the backup.
std::string FileUpdate::prepare_merge() const {
  std::string backup = back_up(file_.file, *version_.entry_version);
  // The merge writes into the working file, which may be read-only, for instance because it is
  // watched.
  if (!settings().noexec) xchmod(file_.file, Access::writable);
  return backup;
}

/// Returns whether there were conflicts.
bool FileUpdate::merge_revisions(const std::string& from, const std::string& to) const {
  const MergeRequest request{
      .workfile = file_.file, .options = version_.options, .rev1 = from, .rev2 = to};
  return RCS_merge(*version_.rcs, request) != 0;
}

/// The entry's stamp must differ from the file's, so that the file counts as modified.
void FileUpdate::record_merge(const std::string& version, bool conflicts) {
  const MaybeString stamp = time_stamp(file_.file);
  // If the merged file happens to have the very stamp of the entry, merged_stamp is put there
  // instead; otherwise the old stamp differs already and can stay.
  Entnode entry = version_.make_entry(
      file_.file, version, stamp == version_.entry_stamp ? merged_stamp : *version_.entry_stamp);
  if (conflicts) entry.conflict = stamp;
  file_.entries->Register(without_rcs_version(std::move(entry)));
}

/// From now on the file's contents tell whether it is modified.
void FileUpdate::distrust_stamp() {
  // The file must have an entry: the result of find() is used unchecked.
  Entnode entry = *file_.entries->find(file_.file);
  entry.timestamp = merged_stamp;
  file_.entries->Register(std::move(entry));
}

void FileUpdate::report_nonmergeable(const std::string& revision, const std::string& backup) const {
  error("nonmergeable file needs merge");
  error("revision %s from repository is now in %s", revision.c_str(), name_);
  error("file from working directory is now in %s", backup.c_str());
  write_letter(file_.fullname, 'C');
}

void FileUpdate::record_history(char type, const std::string& revision) {
  history_.history_write({.type = type,
                          .update_dir = file_.update_dir,
                          .revisions = revision,
                          .name = file_.file,
                          .repository = file_.repository});
}

void FileUpdate::remove_working_file(const char* failure) const {
  // A file that is already gone is no failure.
  if (!unlink_file(file_.file) && errno != ENOENT) error(errno, "%s %s", failure, name_);
}

}  // namespace zeb
