// What the history command is asked, and its local road.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "base/strings.h"
#include "repository/history.h"

namespace zeb {

inline constexpr const char* all_record_types = "TOEFWUCGMAR";

struct HistoryOptions {
  enum class Report { checkouts, tags, commits, modules, extract };

  /// Where the report begins.
  enum class Since {
    always,
    date,      ///< An RCS date.
    revision,  ///< The date of a revision or tag, which is another one for each file.
    tag,       ///< The last record of a tag with this text in its name.
    backto,    ///< The last record with this text in its name or repository.
  };

  struct Zone {
    std::string name = "+0000";
    bool local = false;
    std::int64_t seconds_east = 0;
  };

  Report report = Report::checkouts;
  std::string extracted_types = {};
  MaybeString reported_module = {};  ///< The first of -m; it is among the `modules` too.
  Since since = Since::always;
  std::string since_text = {};
  bool all_users = false;
  bool last_entry = false;
  bool working = false;  ///< Only the records of the current working directory.
  Arguments users = {};
  Arguments modules = {};
  Arguments files = {};  ///< Parts of names, or `*` and the start of a repository directory.
  MaybeString histfile = {};
  Zone zone = {};
};

struct HistorySelection {
  std::deque<hrec> records = {};
  bool start_found = false;  ///< A record has matched the text of -t or -b.
};

/// The records among the lines that the options ask for, in the order of the report.
HistorySelection select_hrecs(const std::vector<std::string_view>& lines,
                              const HistoryOptions& options);

/// Prints them in columns, without those that a later one supersedes.
void report_hrecs(const HistorySelection& selection, const HistoryOptions& options);

}  // namespace zeb
