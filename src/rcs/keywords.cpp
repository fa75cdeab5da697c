#include "rcs/keywords.h"

#include <algorithm>
#include <optional>

#include "base/dates.h"
#include "base/messages.h"
#include "platform/paths.h"
#include "rcs/edit_script.h"
#include "rcs/lookup.h"

namespace zeb {
namespace {

constexpr std::string_view keyword_usage =
    "%s %s: invalid RCS keyword expansion mode\n"
    "Valid expansion modes include:\n"
    "   -kkv\tGenerate keywords using the default form.\n"
    "   -kkvl\tLike -kkv, except locker's name inserted.\n"
    "   -kk\tGenerate only keyword names in keyword strings.\n"
    "   -kv\tGenerate only keyword values in keyword strings.\n"
    "   -ko\tGenerate the old keyword string (no changes from checked in file).\n"
    "   -kb\tGenerate binary file unmodified (merges not allowed) (RCS 5.7).\n";

/// A log that asks not to be inserted.
constexpr std::string_view silent_log = "checked in with -k by ";

struct Facts {
  const std::string& path;
  const rcsvers& revision;
  std::string_view tag;
  std::string locker;

  std::string file_name() const { return escape_keyword_value(last_component(path)); }

  std::string summary(const std::string& name) const {
    return concat(name, " ", revision.version, " ", printable_date(revision.date), " ",
                  revision.author, " ", revision.state, locker.empty() ? "" : " ", locker);
  }
};

struct Keyword {
  std::string_view name;
  std::string (*value)(const Facts&);
};

constexpr auto keywords = std::to_array<Keyword>({
    {"Author", [](const Facts& f) { return f.revision.author; }},
    {"Date", [](const Facts& f) { return printable_date(f.revision.date); }},
    {"Header", [](const Facts& f) { return f.summary(escape_keyword_value(f.path)); }},
    {"Id", [](const Facts& f) { return f.summary(f.file_name()); }},
    {"Locker", [](const Facts& f) { return f.locker; }},
    {"Log", [](const Facts& f) { return f.file_name(); }},
    {"Name", [](const Facts& f) { return std::string(starts_with_digit(f.tag) ? "" : f.tag); }},
    {"RCSfile", [](const Facts& f) { return f.file_name(); }},
    {"Revision", [](const Facts& f) { return f.revision.version; }},
    {"Source", [](const Facts& f) { return escape_keyword_value(f.path); }},
    {"State", [](const Facts& f) { return f.revision.state; }},
});

/// A keyword in a text, from its opening dollar sign to just behind its closing one.
struct Occurrence {
  const Keyword& keyword;
  std::size_t begin;
  std::size_t end;
};

std::optional<Occurrence> find_keyword(std::string_view text, std::size_t from) {
  for (auto at = text.find('$', from); at != std::string_view::npos; at = text.find('$', at + 1)) {
    std::string_view rest = text.substr(at + 1);
    const auto* keyword = std::ranges::find(keywords, take_while(rest, is_letter), &Keyword::name);
    if (keyword == keywords.end()) continue;
    if (rest.starts_with(':')) take_while(rest, [](char c) { return c != '$' && c != '\n'; });
    if (rest.starts_with('$')) return Occurrence{*keyword, at, text.size() - rest.size() + 1};
  }
  return std::nullopt;
}

std::string expansion(const Keyword& keyword, const Facts& facts, KeywordMode mode) {
  if (mode == KeywordMode::k) return concat("$", keyword.name, "$");
  if (mode == KeywordMode::v) return keyword.value(facts);
  return concat("$", keyword.name, ": ", keyword.value(facts), " $");
}

/// What follows the keyword Log. Each line begins as the keyword's own line does.
std::string log_insertion(const KeywordValues& values, std::string_view text_before) {
  const std::string_view leader = text_before.substr(text_before.rfind('\n') + 1);
  const std::string_view bare_leader = trim_right(leader, blanks);
  const rcsvers& revision = values.revision;
  std::string lines = concat("\n", leader, "Revision ", revision.version, "  ",
                             printable_date(revision.date), "  ", revision.author, "\n");
  for (std::string_view log = values.log; !log.empty();) {
    const std::string_view line = take_line(log);
    lines.append(line == "\n" ? bare_leader : leader).append(line);
  }
  return lines.append(bare_leader);
}

/// The modes asked for, the first that decides first.
std::array<std::string_view, 3> mode_candidates(const rcsnode& rcs, std::string_view options) {
  return {options.starts_with("-k") ? options.substr(2) : std::string_view(),
          rcs.expand ? std::string_view(*rcs.expand) : std::string_view(), kflags.front()};
}

}  // namespace

std::string_view keyword_mode_name(const rcsnode& rcs, std::string_view options) {
  const auto candidates = mode_candidates(rcs, options);
  return *std::ranges::find_if(candidates, is_keyword_mode);  // kv, at the latest
}

bool is_keyword_mode(std::string_view mode) {
  return std::ranges::find(kflags, mode) != kflags.end();
}

bool is_keyword_option(std::string_view options) {
  return options.empty() || (options.starts_with("-k") && is_keyword_mode(options.substr(2)));
}

std::string without_rcs_version(std::string options) {
  if (options == "-V4") options.clear();
  return options;
}

std::string keyword_mode_names() {
  std::string names;
  for (std::size_t i = 0; i < kflags.size(); ++i) {
    names.append(i == 0 ? "" : i + 1 == kflags.size() ? " or " : ", ").append(kflags[i]);
  }
  return names;
}

std::string RCS_check_kflag(std::string_view mode) {
  if (!is_keyword_mode(mode)) usage(keyword_usage);
  return concat("-k", mode);
}

KeywordMode keyword_mode(const rcsnode& rcs, std::string_view options) {
  const std::string_view name = keyword_mode_name(rcs, options);
  for (const std::string_view unknown : mode_candidates(rcs, options)) {
    if (unknown == name) break;
    if (unknown.empty()) continue;
    error("warning: %s: unknown keyword mode `-k%s'; using `-k%s'", rcs.path.c_str(),
          std::string(unknown).c_str(), std::string(name).c_str());
  }
  return static_cast<KeywordMode>(std::ranges::find(kflags, name) - kflags.begin());
}

Mode working_file_mode(const rcsnode& rcs, std::string_view options) {
  return keyword_mode_name(rcs, options) == "b" ? Mode::binary : Mode::text;
}

MaybeString expand_keywords(rcsnode& rcs, const KeywordValues& values, std::string_view text) {
  if (values.mode == KeywordMode::o || values.mode == KeywordMode::b) return std::nullopt;
  Facts facts{.path = rcs.path, .revision = values.revision, .tag = values.tag, .locker = {}};
  if (values.mode == KeywordMode::kvl) {
    if (const auto* user = RCS_getlocks(rcs).findnode(values.revision.version)) {
      facts.locker = *user;
    }
  }

  std::string result;
  std::size_t done = 0;
  while (const auto found = find_keyword(text, done)) {
    // With room to spare, a large text is not moved again for the sake of a few bytes.
    if (done == 0) result.reserve(text.size() + text.size() / 16 + 256);
    result.append(text.substr(done, found->begin - done));
    result.append(expansion(found->keyword, facts, values.mode));
    if (found->keyword.name == "Log" && values.log != silent_log) {
      result.append(log_insertion(values, text.substr(0, found->begin)));
    }
    done = found->end;
  }
  if (done == 0) return std::nullopt;
  result.append(text.substr(done));
  return result;
}

std::string printable_date(std::string_view date) {
  const auto fields = split_date(date);
  if (!fields) return std::string(date);
  return format("%04d/%02d/%02d %02d:%02d:%02d", fields->full_year(), fields->month, fields->day,
                fields->hour, fields->minute, fields->second);
}

std::string escape_keyword_value(std::string_view value) {
  std::string escaped;
  for (const char c : value) {
    switch (c) {
      case '\t': escaped += "\\t"; break;
      case '\n': escaped += "\\n"; break;
      case '\\': escaped += "\\\\"; break;
      case ' ': escaped += "\\040"; break;
      case '$': escaped += "\\044"; break;
      default: escaped += c;
    }
  }
  return escaped;
}

}  // namespace zeb
