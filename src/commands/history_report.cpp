// history: the lines of the report.
#include <algorithm>
#include <ctime>

#include "base/output.h"
#include "commands/history.h"

namespace zeb {
namespace {

using Report = HistoryOptions::Report;
using Since = HistoryOptions::Since;

/// Whether the record is printed, given the one after it (if any).
bool accept_hrec(const hrec& record, const hrec* next, const HistoryOptions& options) {
  // The selection holds a tag record under -t only as the start of the report, so it is shown
  // whatever the kind of report.
  if (options.since == Since::tag && record.type == 'T') return true;
  // F records are selected for this report but not printed. They serve as the next record: an O
  // followed by an F of the same user and module is hidden below, and so neither appears.
  if (options.report == Report::checkouts && record.type != 'O') return false;
  if (!next) return true;
  // Only the direct neighbour is compared, so this relies on the sort keys of the selection to
  // bring records of one file or module together.
  const bool same_module = record.module() == next->module();
  const bool same_file = record.repository == next->repository && record.name == next->name;
  if (options.report == Report::checkouts) return record.user != next->user || !same_module;
  // With -l, three commits in a row to one file show only the third. Without it all three are
  // shown.
  if (options.report == Report::commits) return !(options.last_entry && same_file);
  if (options.report == Report::modules) return !(options.last_entry && same_module && same_file);
  return true;
}

/// The path with `*` for a last component that only repeats the module's name.
std::string starred(std::string path, std::string_view module) {
  const std::size_t last = path.rfind('/') + 1;
  if (module.empty() || std::string_view(path).substr(last) != module) return path;
  path.resize(last);
  return path + "*";
}

std::string shown_repository(const hrec& record) {
  return starred(std::string(record.repository), record.module());
}

std::string shown_directory(const hrec& record) {
  return starred(concat(record.directory, record.tail), record.module());
}

struct Widths {
  std::size_t user = 0;
  std::size_t name = 0;
  std::size_t module = 0;
  std::size_t repository = 0;
  std::size_t revisions = 0;

  void make_room_for(const hrec& record) {
    user = std::max(user, record.user.size());
    name = std::max(name, record.name.size());
    module = std::max(module, record.module().size());
    // A tag line prints its repository and revisions unpadded, so they must not widen the columns
    // of other lines.
    if (record.type == 'T') return;
    repository = std::max(repository, shown_repository(record).size());
    revisions = std::max(revisions, record.revisions.size());
  }
};

std::string padded(std::string_view text, std::size_t width) {
  // The min keeps the subtraction from wrapping around when the text is longer than the column.
  // Such a text is not cut.
  return concat(text, std::string(width - std::min(width, text.size()), ' '));
}

std::string shown_time(const hrec& record, const HistoryOptions::Zone& zone) {
  // A damaged record may claim a time that no calendar holds.
  constexpr std::int64_t end_of_9999 = 253'402'300'799;
  const std::time_t time = std::min(record.time, end_of_9999);
  // Reading the shifted time as UTC gives the clock of the zone: time 0 at -25200 seconds prints
  // as 12/31 17:00. The local zone takes the unshifted time, since localtime_r applies the offset
  // itself.
  const std::time_t shifted = time + zone.seconds_east;
  std::tm parts{};
  zone.local ? localtime_r(&time, &parts) : gmtime_r(&shifted, &parts);
  return format("%02d/%02d %02d:%02d %s", parts.tm_mon + 1, parts.tm_mday, parts.tm_hour,
                parts.tm_min, zone.name.c_str());
}

/// What follows the user in a line.
std::string details(const hrec& record, const Widths& widths, const HistoryOptions& options) {
  const std::string directory = shown_directory(record);
  const std::string repository = padded(shown_repository(record), widths.repository);
  if (record.type == 'T') {
    return concat(" ", padded(record.name, widths.module), " [", record.revisions, ":",
                  record.repository, "]", options.working ? concat(" {", directory, "}") : "");
  }
  // The equals sign is padded together with the name, hence the extra column: "lib" in a width of
  // 5 becomes "lib=" and two spaces.
  if (record.is_about_module()) {
    return concat(record.revisions.empty() ? "" : concat(" [", record.revisions, "]"), " ",
                  repository, " =", padded(concat(record.name, "="), widths.module + 1), " ",
                  directory);
  }
  if (std::string_view(all_record_types).find(record.type) == std::string_view::npos) {
    // The mask keeps a negative char to two hex digits, c3 rather than ffffffc3.
    return format("Hey! What is this junk? RecType[0x%2.2x]", record.type & 0xff);
  }
  return concat(" ", padded(record.revisions, widths.revisions), " ",
                padded(record.name, widths.name), " ", repository, " == ", directory);
}

}  // namespace

void report_hrecs(const HistorySelection& selection, const HistoryOptions& options) {
  const std::deque<hrec>& records = selection.records;
  if (options.since == Since::tag && !selection.start_found) {
    return print("No tag found: %s\n", options.since_text.c_str());
  }
  if (options.since == Since::backto && !selection.start_found) {
    return print("No module, file or repository with: %s\n", options.since_text.c_str());
  }
  if (records.empty()) return zeb_output("No records selected.\n");

  std::vector<const hrec*> shown;
  Widths widths;
  for (auto next = records.begin(); next != records.end();) {
    const hrec& record = *next++;
    // The next record counts even if it will not be printed itself. Only accepted records widen
    // the columns, and printing waits for a second pass because the first line needs the final
    // widths.
    if (!accept_hrec(record, next == records.end() ? nullptr : &*next, options)) continue;
    shown.push_back(&record);
    widths.make_room_for(record);
  }
  for (const hrec* record : shown) {
    zeb_output(concat(record->type, " ", shown_time(*record, options.zone), " ",
                      padded(record->user, widths.user), details(*record, widths, options), "\n"));
  }
}

}  // namespace zeb
