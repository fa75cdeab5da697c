#include "commands/log_selection.h"

#include <algorithm>

#include "base/getdate.h"
#include "base/messages.h"
#include "base/revnum.h"
#include "rcs/lookup.h"

namespace zeb {
namespace {

std::string start_date(std::string_view text) {
  return Make_Date(text.empty() ? "1/1/1970 UTC" : std::string(text));
}

std::string end_date(std::string_view text) {
  return Make_Date(text.empty() ? "2038-01-01" : std::string(text));
}

int count_fields(std::string_view number) { return numdots(number) + 1; }

/// Orders two numbers by their first `fields` fields. One that ends sooner is the higher, so that
/// the number of a branch lies above all its revisions.
int version_compare(std::string_view a, std::string_view b, int fields) {
  for (; fields > 0; --fields) {
    if (a.empty()) return 1;
    if (b.empty()) return -1;
    if (const int order = compare_revnums(take_until(a, "."), take_until(b, "."))) return order;
  }
  return 0;
}

bool contains(const NumberRange& range, std::string_view revision) {
  return count_fields(revision) == range.fields + range.fields % 2 &&
         version_compare(revision, range.first, range.fields) >= 0 &&
         version_compare(revision, range.last, range.fields) <= 0;
}

bool contains(const log_date_range& range, std::string_view date) {
  const int after_start = RCS_datecmp(date, range.start);
  const int before_end = RCS_datecmp(range.end, date);
  return range.inclusive ? after_start >= 0 && before_end >= 0 : after_start > 0 && before_end > 0;
}

std::optional<NumberRange> just(const MaybeString& number) {
  if (!number) return std::nullopt;
  return NumberRange{.first = *number, .last = *number, .fields = count_fields(*number)};
}

MaybeString warn_if_absent(MaybeString number, const std::string& name, const rcsnode& rcs) {
  if (!number) error("warning: no revision `%s' in `%s'", name.c_str(), rcs.path.c_str());
  return number;
}

/// The number for an end of a range: that of the branch for a branch tag. An open end stays empty.
MaybeString resolve(rcsnode& rcs, const std::string& name) {
  if (name.empty() || starts_with_digit(name)) return name;
  return warn_if_absent(
      RCS_nodeisbranch(rcs, name) ? RCS_whatbranch(rcs, name) : RCS_gettag(rcs, name), name, rcs);
}

MaybeString branch_tip(rcsnode& rcs, const std::string& name) {
  const MaybeString branch = starts_with_digit(name) ? name : RCS_whatbranch(rcs, name);
  if (branch) return warn_if_absent(RCS_getbranch(rcs, *branch), name, rcs);
  error("warning: `%s' is not a branch in `%s'", name.c_str(), rcs.path.c_str());
  return std::nullopt;
}

std::optional<NumberRange> expand_range(rcsnode& rcs, const revlist& item) {
  const MaybeString first = resolve(rcs, item.first);
  const MaybeString last = first ? resolve(rcs, item.last) : std::nullopt;
  if (!last) return std::nullopt;
  if (first->empty()) return NumberRange{truncate_revnum(*last) + ".0", *last, count_fields(*last)};
  const int fields = count_fields(*first);
  if (last->empty()) return NumberRange{*first, truncate_revnum(*first), fields};

  if (count_fields(*last) != fields ||
      (fields > 2 && version_compare(*first, *last, fields - 1) != 0)) {
    error("invalid branch or revision pair %s:%s in `%s'", item.first.c_str(), item.last.c_str(),
          rcs.path.c_str());
    return std::nullopt;
  }
  if (version_compare(*first, *last, fields) > 0) return NumberRange{*last, *first, fields};
  return NumberRange{*first, *last, fields};
}

std::optional<NumberRange> expand_item(rcsnode& rcs, const revlist& item) {
  if (item.first.empty() && item.last.empty()) return just(RCS_head(rcs));
  if (item.form == revlist::Form::range) return expand_range(rcs, item);
  return just(item.form == revlist::Form::branch_tip ? branch_tip(rcs, item.first)
                                                     : resolve(rcs, item.first));
}

std::vector<NumberRange> log_expand_revlist(rcsnode& rcs, const LogCriteria& criteria) {
  std::vector<NumberRange> ranges;
  for (const revlist& item : criteria.revisions) {
    if (auto range = expand_item(rcs, item)) ranges.push_back(std::move(*range));
  }
  if (criteria.default_branch && (rcs.branch || rcs.head)) {
    ranges.push_back(*just(rcs.branch ? rcs.branch : truncate_revnum(*rcs.head)));
  }
  return ranges;
}

}  // namespace

void LogCriteria::log_parse_revlist(std::string_view text) {
  for (std::string_view item : split(text, ',')) {
    if (item.find(':') != std::string_view::npos) {
      const std::string first(take_until(item, ":"));
      revisions.push_back(
          {.form = revlist::Form::range, .first = first, .last = std::string(item)});
    } else if (item.ends_with('.')) {
      item.remove_suffix(1);
      revisions.push_back({.form = revlist::Form::branch_tip, .first = std::string(item)});
    } else {
      revisions.push_back({.first = std::string(item)});
    }
  }
}

void LogCriteria::log_parse_date(std::string_view text) {
  for (std::string_view item : split(text, ';')) {
    const bool backwards = item.find('>') != std::string_view::npos;
    if (!backwards && item.find('<') == std::string_view::npos) {
      single_dates.push_back(end_date(item));
      continue;
    }
    const std::string_view left = take_until(item, backwards ? ">" : "<");
    const bool inclusive = item.starts_with('=');
    const std::string_view right = item.substr(inclusive ? 1 : 0);
    date_ranges.push_back({.start = start_date(backwards ? right : left),
                           .end = end_date(backwards ? left : right),
                           .inclusive = inclusive});
  }
}

void log_parse_list(NameList& list, std::string_view text) {
  for (const std::string_view name : split(text, ',')) list.addnode(std::string(name));
}

LogSelection::LogSelection(const LogCriteria& criteria, rcsnode& rcs)
    : criteria_(criteria), ranges_(log_expand_revlist(rcs, criteria)) {
  log_fix_singledate(rcs);
}

bool LogSelection::log_version_requested(const rcsvers& revision) const {
  return matches_apart_from_date(revision) && matches_date(revision.date);
}

bool LogSelection::matches_apart_from_date(const rcsvers& revision) const {
  const auto allows = [](const NameList& names, const std::string& name) {
    return names.empty() || names.contains(name);
  };
  const auto holds_it = [&](const NumberRange& range) { return contains(range, revision.version); };
  return allows(criteria_.states, revision.state) &&
         (revision.author.empty() || allows(criteria_.authors, revision.author)) &&
         (ranges_.empty() || std::ranges::any_of(ranges_, holds_it));
}

bool LogSelection::matches_date(std::string_view date) const {
  if (criteria_.date_ranges.empty() && criteria_.single_dates.empty()) return true;
  const auto holds_it = [&](const log_date_range& range) { return contains(range, date); };
  return std::ranges::any_of(criteria_.date_ranges, holds_it) ||
         std::ranges::find(picked_dates_, date) != picked_dates_.end();
}

void LogSelection::log_fix_singledate(const rcsnode& rcs) {
  for (const std::string& limit : criteria_.single_dates) {
    const std::string* latest = nullptr;
    for (const auto& [number, revision] : rcs.versions) {
      if (RCS_datecmp(revision.date, limit) > 0 || !matches_apart_from_date(revision)) continue;
      if (!latest || RCS_datecmp(revision.date, *latest) > 0) latest = &revision.date;
    }
    if (latest) picked_dates_.push_back(*latest);
  }
}

}  // namespace zeb
