// history: which records are wanted, and in what order.
#include <algorithm>
#include <unordered_map>

#include "base/dates.h"
#include "commands/history.h"
#include "platform/paths.h"
#include "platform/users.h"
#include "rcs/lookup.h"
#include "repository/root.h"

namespace zeb {
namespace {

using Report = HistoryOptions::Report;
using Since = HistoryOptions::Since;

bool within(std::string_view part, std::string_view text) {
  return text.find(part) != std::string_view::npos;
}

bool is_among(std::string_view name, const Arguments& names) {
  return std::ranges::find(names, name) != names.end();
}

// The view may point into the options, so they must outlive it. F is taken along with O so that
// accept_hrec can hide the checkouts that such a record follows.
std::string_view record_types(const HistoryOptions& options) {
  if (options.report == Report::tags) return "T";
  if (options.report == Report::commits) return "MAR";
  if (options.report == Report::checkouts) return "OF";
  if (options.report == Report::modules) return options.last_entry ? "OMAR" : all_record_types;
  return options.extracted_types;
}

// The starred form is a plain prefix, so "*src" takes the repositories "src/lib" and "srcs".
// Without a slash the name alone is searched: "main" finds "domain.c". With one, "lib/ma" finds
// "main.c" in "src/lib".
bool matches_file(const hrec& record, std::string_view selector) {
  if (selector.starts_with('*')) return record.repository.starts_with(selector.substr(1));
  if (!within("/", selector)) return within(selector, record.name);
  return within(selector, concat(record.repository, "/", record.name));
}

/// When the revision or tag `rev` of a file was made. The `path` is as a record gives it.
std::optional<std::time_t> revision_time(const std::string& path, const std::string& rev) {
  // An empty result, here or when the file or revision is not found, puts no lower limit on the
  // record, and is_recent lets it through.
  if (pathname_levels(path) > 0) return std::nullopt;
  const std::string full_path = isabsolute(path) ? path : join_path(root().directory, path);
  const RcsFile rcs = RCS_parse(last_component(full_path), directory_part(full_path));
  const MaybeString revision = rcs ? RCS_getversion(*rcs, {.tag = rev}) : std::nullopt;
  return revision ? RCS_getrevtime(*rcs, *revision) : std::nullopt;
}

/// What orders the records before their time does, the weightiest first.
struct SortKeys {
  bool user = false;
  bool module = false;
  bool repository = false;
  bool name = false;
};

SortKeys sort_keys(const HistoryOptions& options) {
  const bool several_users = options.all_users || !options.users.empty();
  // Under -l the user is no key. Otherwise commits to one file by two users would be sorted apart,
  // and accept_hrec would show a last one for each of them.
  const bool by_user = several_users && !options.last_entry;
  // Once a starting point is given, names no longer order the checkouts or commits, and the
  // commits come in the order of time alone.
  const bool by_name = options.since == Since::always;
  if (options.report == Report::extract) return {.user = several_users};
  if (options.report == Report::modules) return {.module = true, .repository = true, .name = true};
  if (options.report == Report::checkouts) {
    return {.user = by_user, .name = by_name};
  }
  if (options.report == Report::commits && by_name) {
    return {.user = by_user, .repository = true, .name = true};
  }
  return {};
}

/// One text that sorts as the record's keys do, since no field holds a NUL.
std::string sort_order(const hrec& record, const SortKeys& keys) {
  // The NUL after each field makes a shorter name sort first: user "ann" with file "z" comes
  // before "anna" with "b", though "annz" would come after "annab". history() has turned any NUL
  // in the file into a space beforehand.
  std::string order;
  if (keys.user) order.append(record.user) += '\0';
  if (keys.module) order.append(record.module()) += '\0';
  if (keys.repository) order.append(record.repository) += '\0';
  if (keys.name) order.append(record.name) += '\0';
  return order;
}

/// Is offered the records in the order of the file.
class Selector {
 public:
  explicit Selector(const HistoryOptions& options)
      : options_(options),
        keys_(sort_keys(options)),
        types_(record_types(options)),
        users_(options.users) {
    // Without -u only the caller's own records are wanted, unless -a makes has_user pass everyone.
    if (users_.empty()) users_.push_back(getcaller());
    if (options.since == Since::date) earliest_ = time_t_from_date(options.since_text);
    if (options.working) here_ = start_directory();
  }

  void select_hrec(const hrec& record) {
    const bool is_start = starts_report(record);
    // Each new match throws away what was kept, so the report begins at the last one. This has to
    // come before the record itself is kept.
    if (is_start) groups_.clear();
    start_found_ |= is_start;
    // With -t nothing is kept before the first match, and of the tag records only a match is. It
    // skips the tests on user, file and module, which a match of -b still has to pass.
    if (options_.since == Since::tag && (record.type == 'T' || !start_found_)) {
      if (is_start) keep(record);
    } else if (within({&record.type, 1}, types_) && has_user(record) && is_here(record) &&
               has_file(record) && has_module(record) && is_recent(record)) {
      keep(record);
    }
  }

  // This empties the groups, so it is to be called once, after the last record.
  HistorySelection take() {
    HistorySelection selection{.start_found = start_found_};
    using Group = std::pair<std::string, std::vector<hrec>>;
    std::vector<Group> groups(std::move_iterator(groups_.begin()),
                              std::move_iterator(groups_.end()));
    std::ranges::sort(groups, {}, &Group::first);
    for (auto& [key, group] : groups) {
      if (!std::ranges::is_sorted(group, {}, &hrec::time)) {
        // The sort is stable, so records of the same second stay in the order of the file.
        std::ranges::stable_sort(group, {}, &hrec::time);
      }
      selection.records.insert(selection.records.end(), group.begin(), group.end());
      // Assigning a new vector frees the group's memory at once, where clear() would hold it until
      // the end.
      group = std::vector<hrec>();
    }
    return selection;
  }

 private:
  void keep(const hrec& record) { groups_[sort_order(record, keys_)].push_back(record); }

  // This is asked before the other tests, so a record of any user can begin the report.
  bool starts_report(const hrec& record) const {
    const std::string& text = options_.since_text;
    if (options_.since == Since::tag) return record.type == 'T' && within(text, record.revisions);
    return options_.since == Since::backto &&
           (within(text, record.name) || within(text, record.repository));
  }

  bool has_user(const hrec& record) const {
    // A record without a user passes for everyone, and an empty name given with -u lets every user
    // through.
    return options_.all_users || record.user.empty() || is_among(record.user, users_) ||
           is_among("", users_);
  }

  /// The record's working directory is written as this command's would be, so the texts compare.
  bool is_here(const hrec& record) const {
    // The two pieces are compared without joining them. The sizes must add up, or pieces that
    // overlap would match: "aba" begins with "aba" and ends with "ba".
    return !here_ || (record.directory.size() + record.tail.size() == here_->size() &&
                      here_->starts_with(record.directory) && here_->ends_with(record.tail));
  }

  bool has_file(const hrec& record) const {
    return options_.files.empty() || record.is_about_module() ||
           std::ranges::any_of(options_.files,
                               [&](const std::string& file) { return matches_file(record, file); });
  }

  // With modules given, records about single files drop out, whatever their names.
  bool has_module(const hrec& record) const {
    return options_.modules.empty() ||
           (record.is_about_module() && is_among(record.name, options_.modules));
  }

  // select_hrec tests this last, so with -r an RCS file is read only for a record that has passed
  // everything else. A record made exactly at the limit is still recent.
  bool is_recent(const hrec& record) {
    const auto earliest = options_.since == Since::revision ? earliest_for(record) : earliest_;
    return !earliest || record.time >= *earliest;
  }

  /// Each RCS file is read once, however many records name it.
  std::optional<std::time_t> earliest_for(const hrec& record) {
    if (record.is_about_module() || record.name.empty()) return std::nullopt;
    // The entry is made empty and then filled, so a failed lookup is remembered too and not tried
    // again.
    const auto [known, is_new] = by_file_.try_emplace(join_path(record.repository, record.name));
    if (is_new) known->second = revision_time(known->first, options_.since_text);
    return known->second;
  }

  const HistoryOptions& options_;
  SortKeys keys_;
  std::string_view types_;
  Arguments users_;
  std::optional<std::time_t> earliest_;
  MaybeString here_;  ///< With -w, the working directory that records must have.
  std::unordered_map<std::string, std::optional<std::time_t>> by_file_;
  // By `sort_order`. Records come nearly in the order of time, so little is left to sort.
  std::unordered_map<std::string, std::vector<hrec>> groups_;
  bool start_found_ = false;
};

}  // namespace

HistorySelection select_hrecs(const std::vector<std::string_view>& lines,
                              const HistoryOptions& options) {
  Selector selector(options);
  for (const std::string_view line : lines) {
    // A line that yields no record is passed over without a message.
    if (const auto record = fill_hrec(line)) selector.select_hrec(*record);
  }
  return selector.take();
}

}  // namespace zeb
