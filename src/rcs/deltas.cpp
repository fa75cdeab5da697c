#include "rcs/deltas.h"

#include <array>
#include <deque>
#include <unordered_map>

#include "base/messages.h"
#include "rcs/delta_store.h"
#include "rcs/edit_script.h"
#include "rcs/linevector.h"
#include "rcs/lookup.h"

namespace zeb {
namespace {

constexpr const char* invalid_change = "invalid change text in %s";

/// To which revisions the lines that a script adds and deletes are owed, where that is known.
struct Credit {
  const rcsvers* added = nullptr;
  const rcsvers* deleted = nullptr;
};

/// Every line that a rebuilding has met. Texts share them by number, and none is copied.
class LinePool {
 public:
  struct Line {
    std::string_view text;  ///< With its line feed, if it has one.
    const rcsvers* origin;
  };

  const Line& operator[](linevector::Line line) const { return lines_[line]; }

  /// The text must outlive the pool.
  void insert(linevector& lines, std::size_t position, std::string_view text,
              const rcsvers* origin = nullptr) {
    const std::size_t first = lines_.size();
    while (!text.empty()) lines_.push_back({take_line(text), origin});
    lines.insert(position, first, lines_.size() - first);
  }

  /// False if a command does not fit the text. The script must outlive the pool.
  bool apply_rcs_changes(linevector& lines, std::string_view script, const std::string& name,
                         Credit credit = {}) {
    const auto commands = parse_edit_script(script, name);
    if (!commands) fatal("premature end of change in %s", name.c_str());
    // From the last to the first, so that the line numbers stay true.
    for (auto command = commands->rbegin(); command != commands->rend(); ++command) {
      const auto& [kind, line, count, text] = *command;
      if (kind == EditCommand::Kind::add) {
        if (line > lines.size()) return false;
        insert(lines, line, text, credit.added);
        continue;
      }
      if (line == 0 || line - 1 > lines.size() || count > lines.size() - (line - 1)) return false;
      for (const linevector::Line gone : lines.erase(line - 1, count)) {
        if (credit.deleted) lines_[gone].origin = credit.deleted;
      }
    }
    return true;
  }

  std::string join(const linevector& lines) const {
    std::size_t size = 0;
    lines.for_each([&](linevector::Line line) { size += lines_[line].text.size(); });
    std::string text;
    text.reserve(size);
    lines.for_each([&](linevector::Line line) { text.append(lines_[line].text); });
    return text;
  }

 private:
  std::deque<Line> lines_;
};

/// The first `count` fields of a number, or all of it.
std::string_view leading_fields(std::string_view number, int count) {
  std::size_t end = 0;
  for (; count > 0 && end != std::string_view::npos; --count) end = number.find('.', end + 1);
  return number.substr(0, end);
}

/// Walks from the head to one revision, and applies the delta texts on the way.
class Rebuilder {
 public:
  Rebuilder(rcsnode& rcs, const std::string& version) : rcs_(rcs), version_(version) {
    if (!rcs.head) not_found();
    trunk_.at = &linked_revision(rcs, *rcs.head);
    pool_.insert(trunk_.lines, 0, text_of(*trunk_.at));
    while (trunk_.at->version != leading_fields(version, 2)) {
      if (!step_down_trunk()) not_found();
    }
    answer_ = trunk_;
    for (int fields = 2; answer_.at->version != version; fields += 2) climb_branch(fields);
  }

  std::string text() const { return pool_.join(answer_.lines); }

  /// Whether a script has put a line behind one without a line feed. The text shows them as one.
  bool has_joined_lines() const {
    bool unfinished = false;
    bool joined = false;
    answer_.lines.for_each([&](linevector::Line number) {
      joined = joined || unfinished;
      unfinished = !pool_[number].text.ends_with('\n');
    });
    return joined;
  }

  /// Calls `visit` with each line and the revision that introduced it. On the trunk that is the
  /// revision below which the line disappears, so the walk goes on to the oldest.
  template <typename Visit>
  void attribute(Visit visit) {
    while (step_down_trunk()) {
    }
    answer_.lines.for_each([&](linevector::Line number) {
      const LinePool::Line& line = pool_[number];
      visit(line.text, line.origin ? *line.origin : *trunk_.at);
    });
  }

 private:
  struct Position {
    const rcsvers* at = nullptr;
    linevector lines;
  };

  [[noreturn]] void not_found() const {
    fatal("could not find desired version %s in %s", version_.c_str(), rcs_.path.c_str());
  }

  std::string_view text_of(const rcsvers& revision) {
    return texts_.emplace_back(delta_text(rcs_, revision)).view();
  }

  void move(Position& position, const rcsvers& to, Credit credit) {
    if (!pool_.apply_rcs_changes(position.lines, text_of(to), rcs_.path, credit)) {
      fatal(invalid_change, rcs_.path.c_str());
    }
    position.at = &to;
  }

  bool step_down_trunk() {
    if (!trunk_.at->next) return false;
    move(trunk_, linked_revision(rcs_, *trunk_.at->next), {.deleted = trunk_.at});
    return true;
  }

  /// From the branch point with that many fields to the next revision that the version names.
  void climb_branch(int fields) {
    const char* path = rcs_.path.c_str();
    if (answer_.at->branches.empty()) fatal("missing expected branches in %s", path);
    const std::string* next = first_on_branch(*answer_.at, leading_fields(version_, fields + 1));
    if (!next) fatal("missing expected branch in %s", path);

    const std::string_view goal = leading_fields(version_, fields + 2);
    do {
      if (!next) not_found();
      const rcsvers& revision = linked_revision(rcs_, *next);
      move(answer_, revision, {.added = &revision});
      next = revision.next ? &*revision.next : nullptr;
    } while (answer_.at->version != goal);
  }

  rcsnode& rcs_;
  const std::string& version_;
  std::deque<Bytes> texts_;
  LinePool pool_;
  Position trunk_;
  Position answer_;
};

std::string_view month_printname(std::string_view number) {
  constexpr std::array<std::string_view, 12> months = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                       "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  const int month = leading_number(number);
  return month >= 1 && month <= 12 ? months.at(month - 1) : "???";
}

/// An RCS date as 04-Mar-01.
std::string short_date(std::string_view date) {
  const auto fields = split(date, '.');
  if (fields.size() < 2) return "\?\?-\?\?\?-\?\?";
  const std::string_view year = fields[0].substr(std::max<std::size_t>(fields[0].size(), 2) - 2);
  const std::string_view day = fields.size() > 2 ? fields[2].substr(0, 2) : "??";
  return concat(day, "-", month_printname(fields[1]), "-", year);
}

}  // namespace

MaybeString rcs_change_text(const std::string& name, std::string_view text,
                            std::string_view script) {
  LinePool pool;
  linevector lines;
  pool.insert(lines, 0, text);
  if (pool.apply_rcs_changes(lines, script, name)) return pool.join(lines);
  error(invalid_change, name.c_str());
  return std::nullopt;
}

std::string RCS_deltas(rcsnode& rcs, const std::string& version) {
  return Rebuilder(rcs, version).text();
}

std::string text_to_build_on(rcsnode& rcs, const std::string& version) {
  const Rebuilder rebuilt(rcs, version);
  if (rebuilt.has_joined_lines()) fatal(invalid_change, rcs.path.c_str());
  return rebuilt.text();
}

void RCS_annotate(rcsnode& rcs, const std::string& version, Sink& out) {
  std::unordered_map<const rcsvers*, std::string> captions;
  Rebuilder(rcs, version).attribute([&](std::string_view line, const rcsvers& origin) {
    std::string& caption = captions[&origin];
    if (caption.empty()) {
      caption = format("%-12s (%-8.8s %s): ", origin.version.c_str(), origin.author.c_str(),
                       short_date(origin.date).c_str());
    }
    out.write(caption);
    out.write(line);
    if (!line.ends_with('\n')) out.write("\n");
  });
}

}  // namespace zeb
