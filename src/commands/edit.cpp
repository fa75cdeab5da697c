// edit and unedit. Both change the working copy and note that in `ZEB/Notify` first, and tell the
// repository afterwards, so that they work while a server is out of reach.
#include "commands/edit.h"

#include "base/messages.h"
#include "base/output.h"
#include "base/settings.h"
#include "commands/commands.h"
#include "commands/watch.h"
#include "platform/clock.h"
#include "platform/filesystem.h"
#include "platform/paths.h"
#include "platform/signals.h"
#include "platform/users.h"
#include "repository/root.h"
#include "workdir/admin.h"
#include "workdir/base_copies.h"
#include "workdir/time_stamp.h"
#include "workdir/walker.h"

namespace zeb {
namespace {

using Files = std::vector<file_context>;

constexpr std::string_view edit_usage =
    "Usage: %s %s [-lR] [files...]\n"
    "-l: Local directory only, not recursive\n"
    "-R: Process directories recursively\n"
    "-a: Specify what actions for temporary watch, one of\n"
    "    edit,unedit,commit,all,none\n";

/// What would end a field of `ZEB/Notify`.
constexpr std::string_view notify_separators = "\t\n";

/// Beyond this, one wait for the whole file system is shorter than a wait for each copy.
constexpr std::size_t few_files = 8;

/// Returns where the line begins, once it is there to tell the repository. If it is not, that
/// has been reported, and the file is to stay as it is, since the repository would never learn of
/// the change.
std::optional<off_t> record_notification(char type, const file_context& file,
                                         const WatchActions& watches) {
  File pending = File::append(notify_file, Mode::text);
  if (!pending) fatal(errno, "cannot open %s", notify_file);
  const auto before = pending.status();
  const bool recorded =
      before && pending.append_whole(format(
                    "%c%s\t%s GMT\t%s\t%s\t%s%s%s\n", type, file.file.c_str(),
                    stamp_of_time(current_time()).c_str(), hostname().c_str(),
                    as_field(settings().CurDir, notify_separators).c_str(), watches.edit ? "E" : "",
                    watches.unedit ? "U" : "", watches.commit ? "C" : ""));
  if (recorded && pending.close()) return before->st_size;
  error(errno, "cannot close %s", join_path(file.update_dir, notify_file).c_str());
  return std::nullopt;
}

/// Edits recorded in `ZEB/Notify`, in order, whose records are taken back again unless the edit
/// is made: the repository would list an edit that no unedit could end.
class RecordedEdits {
 public:
  RecordedEdits() = default;
  RecordedEdits(const RecordedEdits&) = delete;
  RecordedEdits& operator=(const RecordedEdits&) = delete;
  ~RecordedEdits() {
    if (made_ == starts_.size()) return;
    const off_t start = starts_[made_];
    File notify = start == 0 ? File() : File::append_existing(notify_file, Mode::text);
    if (start == 0 ? !unlink_file(notify_file) : !(notify && notify.truncate(start))) {
      error(errno, "cannot take back the last records of %s", notify_file);
    }
  }

  void recorded(off_t start) { starts_.push_back(start); }
  /// The next of them has been made.
  void made() { ++made_; }

 private:
  std::vector<off_t> starts_;
  std::size_t made_ = 0;
};

/// Nothing for a damaged line.
std::optional<Notification> parse_notification(std::string_view line) {
  if (line.empty()) return std::nullopt;
  const auto fields = split(line.substr(1), '\t');
  if (fields.size() < 5) return std::nullopt;
  return Notification{.type = line.front(),
                      .file = std::string(fields[0]),
                      .where = concat(fields[1], "+", fields[2], "+", fields[3]),
                      .watches = std::string(fields[4])};
}

int deliver_notifications(int errors, const FinishedDirectory& directory) {
  if (directory.repository.empty()) return errors;
  const MaybeString pending = read_optional_file(notify_file);
  if (!pending) return errors;
  const std::string_view whole_lines(pending->data(), pending->rfind('\n') + 1);
  for (const std::string_view line : split_lines(whole_lines)) {
    if (const auto notification = parse_notification(line)) {
      notify_do(directory.attributes, directory.repository, *notification);
    }
  }
  // The repository knows before the working copy forgets.
  if (!directory.attributes.fileattr_write()) return errors + 1;
  if (!unlink_file(notify_file)) error(errno, "cannot remove %s", notify_file);
  return errors;
}

int notify_repository(const WatchOptions& options) {
  // Nothing could be recorded, so what is pending stays for a later command.
  if (settings().noexec) return 0;
  const DirectoryLocks locks = lock_tree_for_write(options.names, options.local);
  return start_recursion({.files_done_proc = deliver_notifications},
                         {.names = options.names, .local = options.local});
}

int send_notifications(const WatchOptions& options) {
  if (!root().is_remote()) return notify_repository(options);
  Client client = Client::start_server();
  const int errors = client.send_notifications(options.names, options.local);
  return errors + client.finish("noop");
}

/// Hands each directory's files to `proc` together, so that `ZEB/Baserev` is written only once.
/// Does nothing to them under -n.
int for_each_directory(const WatchOptions& options, const std::function<int(Files files)>& proc) {
  Files files;
  const auto collect = [&](file_context& file) {
    if (!settings().noexec) files.push_back(file);
    return 0;
  };
  const auto hand_over = [&](int errors, const FinishedDirectory& /*directory*/) {
    return errors + (files.empty() ? 0 : proc(std::exchange(files, {})));
  };
  return start_recursion({.file_proc = collect, .files_done_proc = hand_over},
                         {.names = options.names, .local = options.local});
}

/// However far the command gets, no copy is left beside the record of another one.
void register_base_revisions(const Files& files) {
  BaseRevisions revisions(files.front().update_dir);
  for (const file_context& file : files) {
    mark_up_to_date(file.file);
    if (const Entnode* entry = file.entries->find(file.file)) {
      revisions.base_register(file.file, entry->version);
    } else {
      revisions.base_deregister(file.file);
    }
  }
  revisions.save();
}

void edit_fileproc(const file_context& file, Sync sync) {
  xchmod(file.file, Access::writable);
  // copy_file leaves no half copy, which unedit would bring back in place of the file.
  copy_file(file.file, base_copy(file.file), sync);
  // The copy comes back with this time, which no later state of the file may share.
  if (const auto status = file_status(file.file)) note_recorded_stamp(status->st_mtime);
}

int edit_files(Files files, const WatchActions& watches) {
  int errors = 0;
  std::erase_if(files, [&](const file_context& file) {
    if (!isfile(file.file)) {
      error("no such file %s; ignored", file.fullname.c_str());
      return true;
    }
    if (file.file.find_first_of(notify_separators) == std::string::npos) return false;
    error("cannot edit `%s': its name holds a tab or a line feed", file.fullname.c_str());
    ++errors;
    return true;
  });
  if (files.empty()) return errors;
  make_base_directory();
  RecordedEdits edits;
  std::erase_if(files, [&](const file_context& file) {
    const std::optional<off_t> start = record_notification('E', file, watches);
    if (start) edits.recorded(*start);
    errors += start ? 0 : 1;
    return !start;
  });
  if (files.empty()) return errors;
  register_base_revisions(files);
  const Sync sync = files.size() > few_files ? Sync::later : Sync::now;
  for (const file_context& file : files) {
    edit_fileproc(file, sync);
    edits.made();
  }
  if (sync == Sync::later && !sync_file_system(base_directory)) {
    fatal(errno, "cannot fsync file %s after copying", base_directory);
  }
  return errors;
}

/// Brings the copy back, and takes the entry back to the revision that the copy is of.
void restore_file(const file_context& file, const MaybeString& revision) {
  // The old text under the entry of a newer revision would undo that one at the next commit.
  const CriticalSection section;
  rename_file(base_copy(file.file), file.file);
  const Entnode* present = file.entries->find(file.file);
  if (!present) return;
  Entnode entry = *present;
  entry.version = revision.value_or(present->version);
  // A stamp that vouches for the text of another revision could hide changes in this one.
  if (entry.version != present->version && entry.timestamp == time_stamp(file.file)) {
    entry.timestamp = "dummy timestamp";
  }
  file.entries->Register(std::move(entry));
}

/// Returns an error count.
int unedit_fileproc(const file_context& file, BaseRevisions& revisions) {
  if (!has_base_copy(file.file)) return 0;
  if (!isfile(file.file) || xcmp(file.file, base_copy(file.file))) {
    print("%s has been modified; revert changes? ", file.fullname.c_str());
    if (!yesno()) return 0;
  }
  if (!record_notification('U', file, {})) return 1;
  restore_file(file, revisions.base_get(file.file));
  revisions.base_deregister(file.file);
  xchmod(file.file, Access::read_only);
  return 0;
}

int unedit_files(const Files& files) {
  BaseRevisions revisions(files.front().update_dir);
  int errors = 0;
  for (const file_context& file : files) errors += unedit_fileproc(file, revisions);
  revisions.save();
  return errors;
}

}  // namespace

int edit(const Arguments& args) {
  const WatchOptions options = parse_watch_options(args, "+lRa:", edit_usage);
  const int errors = for_each_directory(
      options, [&](Files files) { return edit_files(std::move(files), options.actions); });
  return errors + send_notifications(options);
}

int unedit(const Arguments& args) {
  const WatchOptions options = parse_watch_options(args, "+lR", edit_usage);
  const int errors = for_each_directory(options, unedit_files);
  return errors + send_notifications(options);
}

int unedit_everything(Client* client) {
  int errors = for_each_directory({}, unedit_files);
  if (!client) return errors + notify_repository({});
  errors += client->send_notifications({}, false);
  client->send_to_server("noop\n");
  return errors + client->get_server_responses();
}

}  // namespace zeb
