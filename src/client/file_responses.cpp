#include "client/file_responses.h"

#include <utility>

#include "base/getdate.h"
#include "base/messages.h"
#include "base/settings.h"
#include "client/mode_line.h"
#include "client/patch_program.h"
#include "platform/filesystem.h"
#include "platform/paths.h"
#include "rcs/deltas.h"
#include "workdir/base_copies.h"

namespace zeb {
namespace {

using namespace std::string_view_literals;
using Contents = UpdateKind::Contents;
using Existence = UpdateKind::Existence;

constexpr const char* dummy_stamp = "dummy timestamp";

/// `/name/version/time stamp/options/tag or date`. The name that counts is the response's own.
Entnode parse_entry_line(const std::string& line, const std::string& file) {
  const auto fields = split(line, '/');
  if (fields.size() < 5 || !fields[0].empty() || !is_plain_name(fields[1]) ||
      line.find_first_of("\0\r"sv, fields[1].size() + 1) != std::string::npos) {
    fatal("bad entries line `%s' from server", line.c_str());
  }
  Entnode entry{.name = file,
                .version = std::string(fields[2]),
                .timestamp = std::string(fields[3]),
                .options = std::string(fields[4])};
  // The last field runs to the end of the line, since a tag may hold a slash.
  const std::string sticky = fields.size() > 5 ? fields[5].data() : "";
  if (sticky.starts_with('T')) entry.tag = sticky.substr(1);
  if (sticky.starts_with('D')) entry.date = sticky.substr(1);
  return entry;
}

/// Records the server's entry with our own time stamps in it.
void register_entry(Entries& entries, Entnode entry, const char* fixed_stamp) {
  const MaybeString stamp = time_stamp(entry.name);
  if (entry.timestamp.starts_with('+')) entry.conflict = stamp;
  if (entry.version.empty() || entry.version.starts_with('0') || entry.version.starts_with('-')) {
    entry.timestamp = dummy_stamp;
  } else if (fixed_stamp) {
    entry.timestamp = fixed_stamp;
  } else {
    entry.timestamp = stamp.value_or(dummy_stamp);
    mark_up_to_date(entry.name);
  }
  entries.Register(std::move(entry));
}

}  // namespace

void FileResponses::update_entries(std::string_view directory, const UpdateKind& kind) {
  const Target target = directory_.call_in_directory(directory, Subject::file);
  Entnode entry = parse_entry_line(connection_.read_line(), target.file);
  // A whole file takes the place of a link, and never follows it.
  if (kind.contents != Contents::whole_file) check_link(target);
  Snapshot* committed = scope_.committing.findnode(tidy_path(target.path));
  if (committed && !committed->still_in(target.file)) {
    return keep_edited_file(target, kind, std::move(entry));
  }
  const Mode mode = entry.options == "-kb" ? Mode::binary : Mode::text;
  if (kind.contents != Contents::none && !receive(target, kind, mode)) {
    stored_ = {};
    return;
  }
  if (!settings().noexec && !leads_out_of_bounds(target)) apply_stored_attributes(target);
  stored_.mode.reset();
  stored_.modtime.reset();
  if (target.entries) register_entry(*target.entries, std::move(entry), kind.fixed_stamp);
  if (!committed) return;
  committed->set_stamp(time_stamp(target.file).value_or(""));
  if (kind.contents != Contents::none) {
    *committed = Snapshot(committed->stamp(), get_file(target.file, target.path, mode), mode);
  }
  scope_.late_edits.look_out_for(target.file, *committed);
}

/// The revision is there, but the working file has moved on from it.
void FileResponses::keep_edited_file(const Target& target, const UpdateKind& kind, Entnode entry) {
  if (kind.contents != Contents::none) {
    connection_.read_line();
    connection_.skip(connection_.read_size_line().count);
    output_.forget_updated();
  }
  stored_ = {};
  if (target.entries) register_entry(*target.entries, std::move(entry), dummy_stamp);
}

bool FileResponses::leads_out_of_bounds(const Target& target) const {
  return islink(target.file) && !scope_.guard.permits(target.path);
}

/// A symbolic link that leads out of bounds is fatal unless the user has made it a working file:
/// the server could give it an entry, and be sent what it leads to.
void FileResponses::check_link(const Target& target) const {
  const bool is_working_file = target.entries && target.entries->find(target.file);
  if (!is_working_file && leads_out_of_bounds(target)) refuse_path(target.path);
}

/// Reads the rest of the response, and returns whether the file has been replaced.
bool FileResponses::receive(const Target& target, const UpdateKind& kind, Mode mode) {
  const mode_t permissions = mode_from_string(connection_.read_line());
  const SizeLine size = connection_.read_size_line();
  if (may_be_written(target, kind)) {
    // Beside it, under a name that nothing had, so that no user's file is written over.
    Replacement file(target.file, {.mode = mode, .permissions = permissions});
    if (file && kind.contents == Contents::whole_file) {
      receive_whole_file(target, size, file);
      return true;
    }
    if (file && kind.contents == Contents::patch) return receive_patch(target, size, mode, file);
    if (file) return receive_rcs_diff(target, size, mode, file);
    error(errno, "cannot write %s", target.path.c_str());
    output_.forget_updated();
  }
  failure_exit_ = true;
  connection_.skip(size.count);
  return false;
}

bool FileResponses::may_be_written(const Target& target, const UpdateKind& kind) {
  if (kind.existence == Existence::either) return true;
  const bool exists = isfile(target.file) || islink(target.file);
  if (kind.existence == Existence::should_exist) {
    if (!exists) error("warning: %s unexpectedly disappeared", target.path.c_str());
    return true;
  }
  if (!exists || scope_.reported_lost.contains(tidy_path(target.path))) return true;
  error("move away %s; it is in the way", target.path.c_str());
  output_.report_updated('C');
  return false;
}

void FileResponses::receive_whole_file(const Target& target, const SizeLine& size,
                                       Replacement& file) {
  CheckedSink checked(file, std::exchange(stored_.checksum, {}));
  connection_.read_contents(size, checked, target.path);
  if (!file.finish()) {
    fatal(errno, size.gzipped ? "writing decompressed file %s" : "writing %s", target.path.c_str());
  }
  if (!checked.is_as_expected()) fatal("checksum failure on %s", target.path.c_str());
  output_.report_updated();
  file.commit();
}

/// Received on disk, and applied by a program there: neither the patch nor the file need fit in
/// memory.
bool FileResponses::receive_patch(const Target& target, const SizeLine& size, Mode mode,
                                  Replacement& file) {
  PatchProgram program(target.file);
  connection_.read_contents(size, program.patch(), target.path);
  output_.report_updated();
  require_original(target);
  CheckedSink checked(file, std::exchange(stored_.checksum, {}));
  return commit_patched(target, program.apply(mode, checked), checked, file);
}

bool FileResponses::receive_rcs_diff(const Target& target, const SizeLine& size, Mode mode,
                                     Replacement& file) {
  if (size.gzipped) fatal("server error: gzip invalid with RCS change text");
  StringSink changes;
  connection_.read_contents(size, changes, target.path);
  output_.report_updated();
  require_original(target);
  const MaybeString text =
      rcs_change_text(target.path, get_file(target.file, target.path, mode), changes.text());
  CheckedSink checked(file, std::exchange(stored_.checksum, {}));
  if (text) checked.write(*text);
  return commit_patched(target, text.has_value(), checked, file);
}

void FileResponses::require_original(const Target& target) const {
  if (!isfile(target.file)) fatal("patch original file %s does not exist", target.path.c_str());
}

/// Whether the changes that were applied gave the text that the server vouches for.
bool FileResponses::commit_patched(const Target& target, bool applied, const CheckedSink& checked,
                                   Replacement& file) {
  if (applied && checked.is_as_expected()) {
    file.commit();
    return true;
  }
  if (applied) error("checksum failure after patch to %s; will refetch", target.path.c_str());
  failed_patches_.push_back(target.path);
  return false;
}

void FileResponses::apply_stored_attributes(const Target& target) const {
  if (stored_.mode && !set_permissions(target.file, mode_from_string(*stored_.mode))) {
    error(errno, "cannot change mode of file %s", target.file.c_str());
  }
  if (stored_.modtime && !set_file_time(target.file, *stored_.modtime)) {
    error(errno, "cannot set time on %s", target.file.c_str());
  }
}

void FileResponses::handle_checksum(std::string_view text) {
  if (stored_.checksum) fatal("Checksum received before last one was used");
  stored_.checksum = parse_checksum(text);
  if (!stored_.checksum) fatal("Invalid Checksum response: `%s'", std::string(text).c_str());
}

void FileResponses::handle_mode(std::string_view text) {
  if (stored_.mode) fatal("protocol error: duplicate Mode");
  stored_.mode = text;
}

void FileResponses::handle_mod_time(std::string_view text) {
  if (stored_.modtime) error("protocol error: duplicate Mod-time");
  stored_.modtime = get_date(text);
  if (!stored_.modtime) error("protocol error: cannot parse date %s", std::string(text).c_str());
}

void FileResponses::handle_copy_file(std::string_view directory) {
  const Target target = directory_.call_in_directory(directory, Subject::file);
  check_link(target);
  const std::string name = connection_.read_line();
  if (!is_plain_name(name) || same_file_name(name, target.file)) refuse_path(name);
  // The copy that a merge keeps belongs to its file, wherever that lies.
  if (!name.starts_with(".#" + target.file + ".")) {
    scope_.guard.check(join_path(directory_part(tidy_path(target.path)), name));
  }
  unlink_file(name);  // It may be read-only, or a link.
  copy_aside(target.file, name);
}

void FileResponses::handle_removed(std::string_view directory) {
  const Target target = directory_.call_in_directory(directory, Subject::file);
  if (target.entries) target.entries->Scratch_Entry(target.file);
  if (!unlink_file(target.file)) error(errno, "unable to remove %s", target.path.c_str());
}

void FileResponses::handle_remove_entry(std::string_view directory) {
  const Target target = directory_.call_in_directory(directory, Subject::file);
  if (target.entries) target.entries->Scratch_Entry(target.file);
}

}  // namespace zeb
