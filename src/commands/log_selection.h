// Which revisions log lists: by number, date, state and author.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/list.h"
#include "rcs/rcsnode.h"

namespace zeb {

/// One item of -r as it was typed. The ends are numbers or tags; an empty one is open.
struct revlist {
  enum class Form { single, range, branch_tip };
  Form form = Form::single;
  std::string first = {};
  std::string last = {};
};

struct log_date_range {
  std::string start = {};
  std::string end = {};
  bool inclusive = false;
};

/// A revision must pass each kind of test that is given, by any one of its items.
struct LogCriteria {
  std::vector<revlist> revisions = {};
  bool default_branch = false;
  std::vector<log_date_range> date_ranges = {};
  std::vector<std::string> single_dates = {};  ///< Each picks the latest revision up to it.
  NameList states = {};
  NameList authors = {};

  /// Adds the items between commas: `1.2`, `1.2:1.5`, `1.2:`, `:1.5`, or `branch.` for its tip.
  void log_parse_revlist(std::string_view text);

  /// Adds the items between semicolons: `date`, `start<end` or `end>start`, with `<=` or `>=` to
  /// include the ends. A faulty date is fatal.
  void log_parse_date(std::string_view text);
};

/// Adds the names between commas.
void log_parse_list(NameList& list, std::string_view text);

/// The revisions whose first `fields` fields lie between two numbers. An odd count of fields
/// makes it a range of branches.
struct NumberRange {
  std::string first;
  std::string last;
  int fields;
};

/// The criteria as they apply to one file.
class LogSelection {
 public:
  /// A range that makes no sense in this file is dropped with a warning.
  LogSelection(const LogCriteria& criteria, rcsnode& rcs);

  bool log_version_requested(const rcsvers& revision) const;

 private:
  bool matches_apart_from_date(const rcsvers& revision) const;
  bool matches_date(std::string_view date) const;
  void log_fix_singledate(const rcsnode& rcs);

  const LogCriteria& criteria_;
  std::vector<NumberRange> ranges_;
  std::vector<std::string> picked_dates_;  // Of the revisions that the single dates pick.
};

}  // namespace zeb
