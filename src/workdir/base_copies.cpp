/*
 * Manages the base copies of files, which lie in a directory of their own, and the list of their
 * revisions in `ZEB/Baserev`. The paths are relative to the current directory; `update_dir_`
 * appears only in messages. `BaseRevisions` reads the list when it is constructed, changes it in
 * memory, and writes nothing until `save` is called.
 */
#include "workdir/base_copies.h"

#include "base/messages.h"
#include "platform/filesystem.h"
#include "platform/paths.h"
#include "platform/transient.h"

namespace zeb {
namespace {

constexpr const char* revisions_file = "ZEB/Baserev";
constexpr const char* new_revisions_file = "ZEB/Baserev.tmp";

bool is_own_directory() {
  // The status is that of the name itself, so a symbolic link to a directory does not count as
  // one.
  const auto status = link_status(base_directory);
  return status && S_ISDIR(status->st_mode);
}

}  // namespace

std::string base_copy(const std::string& file) { return join_path(base_directory, file); }

void make_base_directory() {
  if (!mkdir_if_needed(base_directory) && !is_own_directory()) {
    fatal(EEXIST, "cannot make directory %s", base_directory);
  }
}

bool has_base_copy(const std::string& file) {
  return is_own_directory() && isfile(base_copy(file));
}

void mark_up_to_date(const std::string& file) {
  if (!is_own_directory()) return;
  // A file without a base copy is the state wanted here, so `ENOENT` is no error.
  if (!unlink_file(base_copy(file)) && errno != ENOENT) {
    error(errno, "cannot remove %s", file.c_str());
  }
}

BaseRevisions::BaseRevisions(std::string update_dir) : update_dir_(std::move(update_dir)) {
  const std::string shown = join_path(update_dir_, revisions_file);
  File file = File::open(revisions_file, Mode::binary);
  // A missing list is an empty one, and goes on to be readable.
  if (!file && errno != ENOENT) {
    error(errno, "cannot open %s for reading", shown.c_str());
    return;
  }
  const MaybeString contents = file ? file.read_all() : "";
  if (!contents) {
    error(errno, "cannot read %s", shown.c_str());
    return;
  }
  if (!file.close()) error(errno, "cannot close %s", shown.c_str());
  for (const std::string_view line : split_lines(*contents)) add_line(line);
  // Reached only if opening and reading went well. Otherwise `save` does nothing, and the file is
  // not replaced by a list that lacks its old lines.
  readable_ = true;
}

MaybeString BaseRevisions::base_get(const std::string& file) const {
  const auto* line = findnode_fn(lines_, file);
  // The second field exists, since `add_line` takes no line with fewer than three.
  return line ? MaybeString(split(line->data, '/')[1]) : std::nullopt;
}

void BaseRevisions::base_register(const std::string& file, const std::string& revision) {
  // The old line has to go first, because `add_line` keeps the one it has. File `f` at `1.2` is
  // then stored as `Bf/1.2/`.
  base_deregister(file);
  add_line(concat("B", file, "/", revision, "/"));
  modified_ = true;
}

void BaseRevisions::base_deregister(const std::string& file) {
  if (const auto* line = findnode_fn(lines_, file)) modified_ |= lines_.delnode(line->key);
}

void BaseRevisions::save() const {
  if (!readable_ || !modified_) return;
  const std::string shown = join_path(update_dir_, new_revisions_file);
  // The lines go to the temporary file, and each failure returns before `commit`, so the old list
  // stays in place until the new one is complete.
  Replacement out(revisions_file, new_revisions_file);
  if (!out) return error(errno, "cannot open %s for writing", shown.c_str());
  for (const auto& line : lines_) out.write(line.data + "\n");
  if (!out.flush()) return error(errno, "error writing %s", shown.c_str());
  if (!out.finish()) return error(errno, "cannot close %s", shown.c_str());
  out.commit();
}

void BaseRevisions::add_line(std::string_view line) {
  if (!line.starts_with('B')) return;
  const auto fields = split(line.substr(1), '/');
  // `Bf/1.2/` splits into `f`, `1.2` and an empty third field, so the closing slash is required.
  // Of two lines for one file the first is kept; lines passed over here are absent from the next
  // save.
  if (fields.size() < 3 || findnode_fn(lines_, fields[0])) return;
  lines_.addnode(std::string(fields[0]), std::string(line));
}

}  // namespace zeb
