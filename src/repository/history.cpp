#include "repository/history.h"

#include <algorithm>

#include "base/messages.h"
#include "base/settings.h"
#include "platform/clock.h"
#include "platform/filesystem.h"
#include "platform/paths.h"
#include "platform/users.h"
#include "repository/root.h"

namespace zeb {
namespace {

constexpr bool is_hex_digit(char c) {
  return is_digit(c) || (to_lower(c) >= 'a' && to_lower(c) <= 'f');
}

std::string field(std::string_view text) { return as_field(text, "|\n"); }

}  // namespace

std::string start_directory() {
  const std::string& start = settings().CurDir;
  const MaybeString home = get_homedir();
  if (!home || home->empty()) return start;
  auto below = path_below(start, *home);
  if (!below) below = path_below(start, real_path(*home).value_or(*home));
  if (!below) return start;
  return below->empty() ? "~" : join_path("~", *below);
}

namespace {

/// Where the `*` of an abbreviation stands in a working directory field.
std::optional<std::size_t> abbreviation_in(std::string_view directory) {
  const std::size_t star = directory.rfind('*');
  if (star == std::string_view::npos || star + 1 == directory.size()) return std::nullopt;
  if (!std::ranges::all_of(directory.substr(star + 1), is_hex_digit)) return std::nullopt;
  return star;
}

/// A working directory usually ends as its repository directory does. That end is written as `*`
/// and the place in the repository's name where it begins.
std::string abbreviated(std::string_view directory, std::string_view repository) {
  std::size_t shared = 0;
  while (shared + 1 < directory.size() && shared < repository.size() &&
         directory.rbegin()[shared] == repository.rbegin()[shared]) {
    ++shared;
  }
  // A name that merely looks abbreviated must not be taken for it when it is read back.
  if (shared < 3 && !abbreviation_in(directory)) return std::string(directory);
  directory.remove_suffix(shared);
  return concat(directory, format("*%zx", repository.size() - shared));
}

void expand_abbreviation(hrec& record) {
  const auto star = abbreviation_in(record.directory);
  if (!star) return;
  const auto offset = parse_number<std::size_t>(record.directory.substr(*star + 1), 16);
  if (offset && *offset < record.repository.size()) record.tail = record.repository.substr(*offset);
  record.directory = record.directory.substr(0, *star);
}

}  // namespace

HistoryLog::~HistoryLog() {
  if (file_ && !file_.close()) error(errno, "cannot close history file: %s", path_.c_str());
}

void HistoryLog::history_write(const HistoryEvent& event) {
  if (!open()) return;
  const bool is_tag = event.type == 'T';
  const std::string repository =
      field(is_tag ? event.update_dir : Short_Repository(event.repository));
  const std::string directory =
      field(is_tag || event.update_dir.empty() ? start_directory_
                                               : join_path(start_directory_, event.update_dir));
  const std::string record =
      format("%c%08lx|%s|%s|%s|%s|%s\n", event.type, static_cast<unsigned long>(current_time()),
             field(getcaller()).c_str(), abbreviated(directory, repository).c_str(),
             repository.c_str(), field(event.revisions).c_str(), field(event.name).c_str());
  // Part of a record would swallow the next one, whoever wrote that.
  if (file_.append_whole(record)) return;
  const int reason = errno;
  file_ = {};
  fatal(reason, "cannot write to history file: %s", path_.c_str());
}

bool HistoryLog::open() {
  if (settings().logoff || absent_) return false;
  if (path_.empty()) {
    path_ = admin_file_path("history");
    absent_ = !isfile(path_);
    if (absent_) return false;
    start_directory_ = start_directory();
  }
  trace("-> fopen(%s,a)\n", path_.c_str());
  if (settings().noexec) return false;
  // Everyone may write the directory, and so plant a link in the file's place.
  if (!file_) file_ = File::append_existing(path_, Mode::binary);
  if (!file_) fatal(errno, "cannot open history file: %s", path_.c_str());
  return true;
}

std::optional<hrec> fill_hrec(std::string_view line) {
  line = trim_left(line);
  if (line.empty()) return std::nullopt;
  hrec record{.type = line.front()};
  line.remove_prefix(1);
  record.time = parse_number<std::int64_t>(take_while(line, is_hex_digit), 16).value_or(0);
  take_until(line, "|");
  for (std::string_view* text :
       {&record.user, &record.directory, &record.repository, &record.revisions, &record.name}) {
    *text = trim_left(take_until(line, "|"), " ");
  }
  expand_abbreviation(record);
  return record;
}

}  // namespace zeb
