#include "workdir/base_copies.h"

#include <optional>
#include <vector>

#include "base/messages.h"
#include "platform/filesystem.h"
#include "platform/paths.h"
#include "platform/transient.h"

namespace zeb {
namespace {

constexpr const char* revisions_file = "ZEB/Baserev";
constexpr const char* new_revisions_file = "ZEB/Baserev.tmp";

/// A line `Bname/revision/`.
struct BaseRecord {
  std::string name;
  std::string revision;
  std::string line;
};

/// Nothing, after a warning, if the file is there and cannot be read.
std::optional<std::vector<BaseRecord>> read_records(const std::string& update_dir) {
  const std::string shown = join_path(update_dir, revisions_file);
  File file = File::open(revisions_file, Mode::binary);
  if (!file && errno != ENOENT) {
    error(errno, "cannot open %s for reading", shown.c_str());
    return std::nullopt;
  }
  const MaybeString contents = file ? file.read_all() : "";
  if (!contents) {
    error(errno, "cannot read %s", shown.c_str());
    return std::nullopt;
  }
  if (!file.close()) error(errno, "cannot close %s", shown.c_str());

  std::vector<BaseRecord> records;
  for (const std::string_view line : split_lines(*contents)) {
    if (!line.starts_with('B')) continue;
    const auto fields = split(line.substr(1), '/');
    if (fields.size() < 3) continue;
    records.push_back({std::string(fields[0]), std::string(fields[1]), std::string(line)});
  }
  return records;
}

/// Drops the file's record, and makes a new one if there is a `revision`.
void set_base_revision(const file_context& file, const MaybeString& revision) {
  const auto records = read_records(file.update_dir);
  if (!records) return;
  const std::string shown = join_path(file.update_dir, new_revisions_file);
  Replacement out(revisions_file, new_revisions_file);
  if (!out) return error(errno, "cannot open %s for writing", shown.c_str());
  for (const BaseRecord& record : *records) {
    if (!same_file_name(record.name, file.file)) out.write(record.line + "\n");
  }
  if (revision) out.write(concat("B", file.file, "/", *revision, "/\n"));
  if (!out.flush()) return error(errno, "error writing %s", shown.c_str());
  if (!out.finish()) return error(errno, "cannot close %s", shown.c_str());
  out.commit();
}

}  // namespace

std::string base_copy(const std::string& file) { return join_path(base_directory, file); }

void mark_up_to_date(const std::string& file) {
  if (!unlink_file(base_copy(file)) && errno != ENOENT) {
    error(errno, "cannot remove %s", file.c_str());
  }
}

MaybeString base_get(const file_context& file) {
  const auto records = read_records(file.update_dir);
  if (!records) return std::nullopt;
  for (const BaseRecord& record : *records) {
    if (same_file_name(record.name, file.file)) return record.revision;
  }
  return std::nullopt;
}

void base_register(const file_context& file, const std::string& revision) {
  set_base_revision(file, revision);
}

void base_deregister(const file_context& file) { set_base_revision(file, std::nullopt); }

}  // namespace zeb
