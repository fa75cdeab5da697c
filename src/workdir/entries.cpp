/*
 * Keeps the entries as a list in memory with a log on disk behind it. Opening reads the entries
 * file, replays any log over it and folds the two into a new file. A later change goes to the log
 * first and then to the list; closing writes the list out and removes the log. The free functions
 * at the end only append to the log of a directory whose entries are not open, and the next
 * opening there replays it. A failed read sets `incomplete_`, which blocks the rewrite and so
 * keeps the log.
 */
#include "workdir/entries.h"

#include "base/messages.h"
#include "base/settings.h"
#include "platform/clock.h"
#include "platform/filesystem.h"
#include "platform/paths.h"
#include "platform/transient.h"
#include "repository/layout.h"
#include "workdir/admin.h"
#include "workdir/entry_line.h"

namespace zeb {
namespace {

constexpr const char* log_file = "ZEB/Entries.Log";
constexpr const char* backup_file = "ZEB/Entries.Backup";

constexpr char add_command = 'A';
constexpr char remove_command = 'R';

/// Without a last line that lacks its end, since any of its fields may have been cut short.
std::string_view whole_lines(std::string_view text) { return text.substr(0, text.rfind('\n') + 1); }

MaybeString read_entries_file(File& file) {
  MaybeString text = file.read_all();
  if (!text) error(errno, "cannot read entries file");
  return text;
}

/// A line that a crash cut short would swallow the next one appended.
bool drop_torn_line(File& log, off_t size) {
  // The size must not be 0, which `open_log_of` checks first. A log that ends in a line feed and
  // then `A /b` is cut back to just after that line feed. One without any line feed is cut to
  // nothing, since `npos + 1` is 0.
  if (log.byte_at(size - 1) == '\n') return true;
  const MaybeString text = log.bytes_before(size);
  return text && log.truncate(static_cast<off_t>(whole_lines(*text).size()));
}

/// Not open if the directory has no `ZEB`. Any other failure is fatal, a symbolic link in the
/// log's place included: the log is never written through one.
File open_log_of(const std::string& directory) {
  const std::string path = join_path(directory, log_file);
  File log = File::append(path, Mode::text);
  const auto status = log ? log.status() : std::nullopt;
  if (status && (status->st_size == 0 || drop_torn_line(log, status->st_size))) return log;
  // Kept because `isdir` may change `errno`.
  const int reason = errno;
  if (isdir(join_path(directory, admin_dir))) fatal(reason, "cannot open %s", path.c_str());
  // `log_change` reports this `errno` when it finds no log.
  errno = reason;
  return {};
}

// Writes the form that `apply_log` takes apart, such as `A /a.c/1.2/stamp//`, in one append. The
// path serves only the message.
void append_to_log(File& log, const std::string& path, char command, const Entnode& entry) {
  if (!log.append_whole(concat(command, " ", fputentent(entry)))) {
    fatal(errno, "cannot write %s", path.c_str());
  }
}

// With all other fields empty, the line comes out as `D/name////`.
Entnode subdirectory_entry(std::string name) {
  return {.kind = Entnode::Kind::subdirectory, .name = std::move(name)};
}

void subdir_record(char command, const std::string& parent, const std::string& name) {
  // A name from the command line may have several components; the last belongs to the one before.
  const std::string subdirectory = strip_trailing_slashes(join_path(parent, name));
  // For parent `a` and name `b/c` the log is that of `a/b`, and the entry is `c`.
  const std::string directory = directory_part(subdirectory);
  const Entnode entry = subdirectory_entry(last_component(subdirectory));
  // A last component that can be no entry, such as `..`, is ignored before any log is opened.
  if (settings().noexec || !is_entry_name(entry.name)) return;
  File log = open_log_of(directory);
  if (!log) return;
  const std::string path = join_path(directory, log_file);
  append_to_log(log, path, command, entry);
  if (!log.close()) fatal(errno, "error closing %s", path.c_str());
}

// A text that gives no time is passed over.
void note_stamp(const std::string& stamp) {
  if (const auto time = time_of_stamp(stamp)) note_recorded_stamp(*time);
}

}  // namespace

Entries Entries::Entries_Open(bool aflag, const MaybeString& update_dir) {
  Entries entries;
  entries.aflag_ = aflag;
  entries.sticky_ = ParseTag();
  entries.read_entries(update_dir);
  // Under -n the log is replayed in memory only, and both files stay as they are.
  if (entries.apply_log() && !settings().noexec) entries.write_entries();
  return entries;
}

void Entries::Entries_Close() {
  // No log means that no change was recorded, so the entries file need not be rewritten.
  if (!log_) return;
  if (!log_.close()) fatal(errno, "error closing %s", log_file);
  if (isdir(admin_dir)) write_entries();  // Export has removed it by now.
}

const Entnode* Entries::find(std::string_view name) const {
  const auto* node = findnode_fn(entries_, name);
  return node ? &node->data : nullptr;
}

void Entries::Register(Entnode entry) {
  trace("-> Register(%s, %s, %s%s%s, %s, %s %s)\n", entry.name.c_str(), entry.version.c_str(),
        entry.timestamp.c_str(), entry.conflict ? "+" : "", c_str(entry.conflict),
        entry.options.c_str(), c_str(entry.tag), c_str(entry.date));
  // Under -n the stamps are not recorded, so there is nothing to wait for.
  if (!settings().noexec) {
    note_stamp(entry.timestamp);
    if (entry.conflict) note_stamp(*entry.conflict);
  }
  // Must come before the next line, which moves the entry away.
  log_change(add_command, entry);
  AddEntryNode(std::move(entry));
}

void Entries::Scratch_Entry(const std::string& name) {
  trace("-> Scratch_Entry(%s)\n", name.c_str());
  const Entnode* entry = find(name);
  if (!entry) return;
  // Logged while `entry` still points into the list; `remove_node` ends its life. An unknown name
  // has returned above and leaves no line in the log.
  log_change(remove_command, *entry);
  remove_node(name);
}

void Entries::Subdirs_Known() {
  // An empty log is enough to have the file rewritten.
  if (!std::exchange(subdirs_known_, true)) open_log();
}

void Entries::Subdir_Register(const std::string& name) {
  // A name such as `a/b` belongs to the log of `a`. The list here does not change.
  if (!is_entry_name(name)) return zeb::Subdir_Register("", name);
  // The check matters where there is no `ZEB`: `log_change` alone would be fatal there, while this
  // way the list still gets the entry.
  if (open_log()) log_change(add_command, subdirectory_entry(name));
  AddEntryNode(subdirectory_entry(name));
}

void Entries::Subdir_Deregister(const std::string& name) {
  if (!is_entry_name(name)) return zeb::Subdir_Deregister("", name);
  if (open_log()) log_change(remove_command, subdirectory_entry(name));
  remove_node(name);
}

void Entries::read_entries(const MaybeString& update_dir) {
  File file = File::open(entries_file, Mode::binary);
  if (!file) {
    // A missing file is reported but hides no entries. After any other failure there may be some
    // that were not seen.
    incomplete_ = errno != ENOENT;
    if (update_dir) say_where(*update_dir);
    return error(errno, "cannot open %s for reading", entries_file);
  }
  const MaybeString text = read_entries_file(file);
  incomplete_ = !text;
  if (!text) return;
  for (const std::string_view line : split_lines(whole_lines(*text))) {
    // This holds for a bare `D` too, from which `fgetentent` makes no entry.
    if (line.starts_with('D')) subdirs_known_ = true;
    if (auto entry = fgetentent(line)) AddEntryNode(std::move(*entry));
  }
}

/// Returns whether there was a log.
bool Entries::apply_log() {
  File file = File::open(log_file, Mode::binary);
  const MaybeString text = file ? read_entries_file(file) : std::nullopt;
  if (!text) {
    // Changes in the log remain unseen, and a rewrite would remove the log with them.
    if (errno != ENOENT) incomplete_ = true;
    return false;
  }
  for (std::string_view line : split_lines(whole_lines(*text))) {
    char command = add_command;
    // `R /a.c/1.2/stamp//` is split into its command and the entry's line. A line without a space
    // in second place is taken whole, as an addition.
    if (line.size() >= 2 && line[1] == ' ') {
      command = line[0];
      line.remove_prefix(2);
    }
    if (line.starts_with('D')) subdirs_known_ = true;
    auto entry = fgetentent(line);
    if (!entry) continue;
    // Lines are applied in their order, so the last one for a name decides. A command other than
    // these two changes no entry.
    if (command == remove_command) {
      remove_node(entry->name);
    } else if (command == add_command) {
      AddEntryNode(std::move(*entry));
    }
  }
  return true;
}

void Entries::AddEntryNode(Entnode entry) {
  // Keeps each name to one node at most.
  remove_node(entry.name);
  // Copied out first, because the entry that holds the name is moved in the same call.
  std::string key = entry.name;
  entries_.addnode(std::move(key), std::move(entry));
}

void Entries::remove_node(std::string_view name) {
  if (const auto* node = findnode_fn(entries_, name)) entries_.delnode(node->key);
}

void Entries::log_change(char command, const Entnode& entry) {
  if (settings().noexec) return;
  // With -n ruled out above, this fails only if the directory has no `ZEB`; `open_log_of` ends the
  // program on other failures.
  if (!open_log()) fatal(errno, "cannot open %s", log_file);
  append_to_log(log_, log_file, command, entry);
}

/// False under -n, and if the directory has no `ZEB`.
bool Entries::open_log() {
  // Once open, the log is kept for later changes. A failed attempt is repeated at the next call.
  if (!log_ && !settings().noexec) log_ = open_log_of("");
  return static_cast<bool>(log_);
}

void Entries::write_entries() {
  // Both files stay, so the log is replayed at the next opening.
  if (incomplete_) return;
  Replacement out(entries_file, backup_file);
  if (!out) return error(errno, "cannot rewrite %s", backup_file);
  bool has_subdirectory = false;
  for (const auto& [name, entry] : entries_) {
    out.write(fputentent(entry));
    has_subdirectory |= entry.kind == Entnode::Kind::subdirectory;
  }
  // A subdirectory's line starts with `D` and tells `read_entries` the same, so the bare line is
  // needed only when there is none.
  if (subdirs_known_ && !has_subdirectory) out.write("D\n");
  // A failed write must end the program here, before the commit and before the log is removed.
  if (!out.flush()) fatal(errno, "cannot write %s", backup_file);
  if (!out.finish()) fatal(errno, "error closing %s", backup_file);
  out.commit();
  // Comes last. If the program ends before this, the next opening replays the log over the new
  // file, which gives the same entries again.
  unlink_file(log_file);
}

void Subdir_Register(const std::string& parent, const std::string& name) {
  subdir_record(add_command, parent, name);
}

void Subdir_Deregister(const std::string& parent, const std::string& name) {
  // Logged without a look at the entries; on replay, removing an unknown name does nothing.
  subdir_record(remove_command, parent, name);
}

}  // namespace zeb
