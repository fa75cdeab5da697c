/*
 * Keeps a directory's attributes in memory and writes them back. The first access loads the file
 * into per-file texts, directory defaults and lines of other kinds. Every change passes through
 * change_all, which updates that copy and also records the change as a function. fileattr_write
 * stores the copy as it stands, whereas write_among_readers replays the recorded functions on a
 * freshly loaded object. Changes stay in memory until one of these two is called.
 */
#include "repository/fileattr.h"

#include <algorithm>

#include "base/messages.h"
#include "base/settings.h"
#include "platform/filesystem.h"
#include "platform/paths.h"
#include "platform/transient.h"
#include "repository/layout.h"
#include "repository/locks.h"

namespace zeb {
namespace {

constexpr const char* attribute_file = "ZEB/fileattr";

using EntryList = std::vector<std::string_view>;

// The entries are views into `list`, which must outlive them. An empty text gives no entries.
EntryList entries_of(const MaybeString& list, char entry_separator) {
  return list && !list->empty() ? split(*list, entry_separator) : EntryList{};
}

// The separator is part of what is compared, so looking for `a` does not find `ab=1`.
EntryList::iterator find_entry(EntryList& entries, std::string_view name, char name_separator) {
  const std::string start = concat(name, name_separator);
  return std::ranges::find_if(entries, [&](auto entry) { return entry.starts_with(start); });
}

// For `b` in `a=1;b=2` the entry is `b=2`, and dropping 2 characters leaves `2`. The result is a
// copy, as the entries only view the text.
MaybeString value_in(const MaybeString& attributes, std::string_view name) {
  EntryList entries = entries_of(attributes, ';');
  const auto entry = find_entry(entries, name, '=');
  if (entry == entries.end()) return std::nullopt;
  return std::string(entry->substr(name.size() + 1));
}

// Ignores the present value, so when replayed it overwrites what others have stored since.
FileAttributes::Change always(MaybeString value) {
  return [value = std::move(value)](const MaybeString& /*present*/) { return value; };
}

}  // namespace

FileAttributes::FileAttributes(std::string repository) : repository_(std::move(repository)) {}

MaybeString FileAttributes::fileattr_get(std::string_view file, std::string_view name) {
  return value_in(fileattr_getall(file), name);
}

void FileAttributes::fileattr_set(std::string_view file, std::string_view name,
                                  const MaybeString& value) {
  // Removing something from a file without attributes is no change; recording it would cause a
  // needless write.
  if (value || fileattr_getall(file)) fileattr_change(file, name, always(value));
}

void FileAttributes::fileattr_change(std::string_view file, std::string_view name, Change change) {
  // The function is kept in `unwritten_` and may run long after this call, so it owns its copy of
  // `name`. It looks the value up in the text it is given, which on a replay may differ from the
  // one here.
  change_all(file, [name = std::string(name), change = std::move(change)](const MaybeString& all) {
    return fileattr_modify(all, name, change(value_in(all, name)), '=', ';');
  });
}

MaybeString FileAttributes::fileattr_getall(std::string_view file) {
  fileattr_read();
  if (file == directory_defaults) return defaults_;
  const std::string* attributes = files_.findnode(file);
  return attributes ? MaybeString(*attributes) : std::nullopt;
}

void FileAttributes::fileattr_setall(std::string_view file, const MaybeString& attributes) {
  change_all(file, always(attributes));
}

void FileAttributes::fileattr_newfile(std::string_view file) {
  // The order matters: fileattr_getall loads the file, and before that `defaults_` is empty.
  if (!fileattr_getall(file) && defaults_) fileattr_setall(file, defaults_);
}

bool FileAttributes::fileattr_write() {
  // Under -n this reports success and the changes stay pending.
  if (unwritten_.empty() || settings().noexec) return true;
  unwritten_.clear();
  if (state_ == State::unreadable) {
    // What we could not read is other people's, and would be lost.
    error("cannot write %s", join_path(repository_, attribute_file).c_str());
    return false;
  }
  // Lines of other kinds count as contents too, so a file that holds only those is rewritten
  // rather than removed.
  if (files_.empty() && !defaults_ && other_lines_.empty()) return remove_file();
  return replace_file();
}

bool FileAttributes::write_among_readers() const {
  if (unwritten_.empty()) return true;
  // Taken before `present` first reads the file and held until it has written, so that no other
  // holder of the lock can write in between.
  const DirectoryLock lock = lock_among_readers(repository_);
  FileAttributes present(repository_);
  // Each replayed change is also recorded in `present`, which is why its fileattr_write finds
  // something to do.
  for (const auto& [file, change] : unwritten_) present.change_all(file, change);
  return present.fileattr_write();
}

void FileAttributes::change_all(std::string_view file, Change change) {
  if (repository_.empty()) return;
  // Reads the file first if need be. Loading after a change would put the old attributes on top of
  // it.
  const MaybeString attributes = change(fileattr_getall(file));
  if (file == directory_defaults) {
    defaults_ = attributes;
  } else if (!attributes) {
    files_.delnode(file);
  } else if (std::string* present = files_.findnode(file)) {
    *present = *attributes;
  } else if (file.find_first_of("\t\n") == std::string_view::npos) {
    // A tab ends the name and a line feed ends the line, so either would corrupt the file. Names
    // already in `files_` were cut from such lines or passed this test.
    files_.addnode(std::string(file), *attributes);
  } else {
    return error("cannot keep attributes for `%s': its name holds a tab or a line feed",
                 std::string(file).c_str());
  }
  // Comes last because `change` is called above and moved away here, and because a refused name
  // must not be recorded.
  unwritten_.emplace_back(file, std::move(change));
}

void FileAttributes::fileattr_read() {
  if (state_ != State::unread || repository_.empty()) return;
  // Set before the attempt, so the file is read at most once, whatever the outcome.
  state_ = State::read;
  const std::string path = join_path(repository_, attribute_file);
  // Anyone may put a link in the directory's place, which would take the file anywhere.
  File file;
  if (islink(join_path(repository_, admin_dir))) {
    // Any value but ENOENT would do to keep the link from passing for a missing file, which below
    // counts as having no attributes.
    errno = ELOOP;
  } else {
    file = File::open_own(path, Mode::binary);
  }
  // The state stays `read`, so a later write may create the file.
  if (!file && errno == ENOENT) return;
  const MaybeString text = file ? file.read_all() : std::nullopt;
  if (!text) {
    // Lookups then find nothing, and fileattr_write refuses to replace the file.
    state_ = State::unreadable;
    return error(errno, "cannot read %s", path.c_str());
  }
  for (const std::string_view line : split_lines(*text)) add_line(line);
  if (!file.close()) error(errno, "cannot close %s", path.c_str());
}

void FileAttributes::add_line(std::string_view line) {
  std::string_view attributes = line;
  const std::string_view owner = take_until(attributes, "\t");
  // Without a tab the owner is the whole line. `Fa.c`, a tab and `x=1` store `x=1` under `a.c`.
  const bool has_tab = owner.size() < line.size();
  if (has_tab && owner.starts_with('F')) {
    files_.addnode(std::string(owner.substr(1)), std::string(attributes));
  } else if (has_tab && owner.starts_with('D')) {
    defaults_ = attributes;
  } else {
    // Kept word for word so that rewriting the file does not lose lines this code does not
    // understand.
    other_lines_.emplace_back(line);
  }
}

std::string FileAttributes::contents() const {
  std::string text;
  for (const auto& [file, attributes] : files_) text += concat("F", file, "\t", attributes, "\n");
  if (defaults_) text += concat("D\t", *defaults_, "\n");
  for (auto line = other_lines_.rbegin(); line != other_lines_.rend(); ++line) text += *line + "\n";
  return text;
}

bool FileAttributes::replace_file() const {
  const std::string directory = join_path(repository_, admin_dir);
  const std::string path = join_path(repository_, attribute_file);
  // Covers both the directory and the new file, and ends with the function.
  const ScopedUmask shared(settings().zebumask);
  if (!create_directory(directory) && errno != EEXIST) {
    error(errno, "cannot make directory %s", directory.c_str());
    return false;
  }
  Replacement file(path, {.mode = Mode::binary, .durable = true});
  if (file) file.write(contents());
  if (file.try_commit()) return true;
  error(errno, "cannot write %s", path.c_str());
  return false;
}

bool FileAttributes::remove_file() const {
  const std::string directory = join_path(repository_, admin_dir);
  const std::string path = join_path(repository_, attribute_file);
  // The file may never have existed, as when an attribute is set and removed again before the
  // first write.
  if (!unlink_file(path) && errno != ENOENT) {
    error(errno, "cannot remove %s", path.c_str());
    return false;
  }
  // The directory may hold other files and then stays; systems report that as either ENOTEMPTY or
  // EEXIST. Another failure gives a message but still counts as success, as the attributes are
  // gone.
  if (!remove_empty_directory(directory) && errno != ENOENT && errno != ENOTEMPTY &&
      errno != EEXIST) {
    error(errno, "cannot remove %s", directory.c_str());
  }
  return true;
}

// Setting `b` to `3` in `a=1;b=2` gives `a=1;b=3`, in the same place; a new name goes at the end.
// An empty value is still a value and leaves `b=`.
MaybeString fileattr_modify(const MaybeString& list, std::string_view name,
                            const MaybeString& value, char name_separator, char entry_separator) {
  EntryList entries = entries_of(list, entry_separator);
  const auto match = find_entry(entries, name, name_separator);
  // Needs a name of its own, because `entries` will hold a view of it until the join.
  const std::string wanted = concat(name, name_separator, value.value_or(""));
  if (match == entries.end()) {
    if (value) entries.push_back(wanted);
  } else if (value) {
    *match = wanted;
  } else {
    entries.erase(match);
  }
  std::string text = join(entries, entry_separator);
  return text.empty() ? std::nullopt : MaybeString(std::move(text));
}

}  // namespace zeb
