// A three-way comparison as a listing, as an ed script and as the merged text.
#include <optional>

#include "diff/styles.h"
#include "diff/three_way.h"

namespace zeb {
namespace {

using Kind = diff3_block::Kind;

/// How a kind of block is listed. A text that two files share is shown once, by the later one.
struct Listing {
  std::string_view header;
  Three<Role> order = {MINE, OLDER, YOURS};
  // The role whose text is left out because a later one in `order` repeats it.
  std::optional<Role> silent = {};
};

// When only the older text differs it moves to the end, so that the two equal texts come together
// and `YOURS` shows the lines for both.
constexpr Listing listing_for(Kind kind) {
  switch (kind) {
    case Kind::only_mine: return {.header = "====1\n", .silent = OLDER};
    case Kind::only_older:
      return {.header = "====2\n", .order = {MINE, YOURS, OLDER}, .silent = MINE};
    case Kind::only_yours: return {.header = "====3\n", .silent = MINE};
    default: return {.header = "====\n"};
  }
}

/// The ed command that puts text in the place of these lines.
std::string replace_command(LineRange range) {
  return concat(number_range(range), range.empty() ? "a\n" : "c\n");
}

enum class Treatment { keep_mine, take_yours, conflict };

// Both writers choose through this function, so the ed script and the merged text settle a block
// alike and report the same conflicts.
Treatment treatment(const diff3_block& block, const MergeOptions& options) {
  switch (block.kind) {
    case Kind::only_mine: return Treatment::keep_mine;
    case Kind::only_older: return options.show_2nd ? Treatment::conflict : Treatment::keep_mine;
    case Kind::only_yours:
      return options.overlap_only ? Treatment::keep_mine : Treatment::take_yours;
    default:
      // `simple_only` goes before `flagging`. With neither set, yours replaces mine, and no
      // conflict is reported although my change is lost.
      if (options.simple_only) return Treatment::keep_mine;
      return options.flagging ? Treatment::conflict : Treatment::take_yours;
  }
}

constexpr std::string_view conflict_separator = "=======\n";

std::string marker(char sign, const std::string& label) {
  return concat(std::string(7, sign), " ", label, "\n");
}

/// Writes the ed commands for one block.
class EdWriter {
 public:
  EdWriter(const ThreeWayComparison& comparison, const diff3_block& block, Sink& out)
      : comparison_(comparison), block_(block), mine_(block.ranges[MINE]), out_(out) {}

  void take_yours() {
    if (size(YOURS) == 0) return out_.write(concat(number_range(mine_), "d\n"));
    out_.write(replace_command(mine_));
    dotlines(YOURS);
    undotlines(mine_.begin, size(YOURS));
  }

  /// What follows my lines goes in first, so that their numbers still hold for the rest.
  void bracket(const MergeOptions& options) {
    const bool all_differ = block_.kind == Kind::all;
    // Ranges count from 0 and leave out their end, so `end` is also the ed number of my last line,
    // and `a` adds after it.
    out_.print("%da\n", mine_.end);
    if (all_differ && options.show_2nd) {
      out_.write(marker('|', options.labels[OLDER]));
      dotlines(OLDER);
    }
    if (all_differ) {
      out_.write(conflict_separator);
      dotlines(YOURS);
    }
    out_.write(marker('>', options.labels[YOURS]));
    undotlines(mine_.end + 1, size(YOURS) + (options.show_2nd ? size(OLDER) + 1 : 0));

    out_.print("%da\n", mine_.begin);
    // When only the older text differs, it becomes the upper side, and my lines, the same as
    // yours, stay in place as the lower side.
    out_.write(marker('<', options.labels[all_differ ? MINE : OLDER]));
    if (!all_differ) {
      dotlines(OLDER);
      out_.write(conflict_separator);
    }
    undotlines(mine_.begin + 1, size(OLDER));
  }

 private:
  int size(Role role) const { return block_.ranges[role].size(); }

  /// A leading dot is doubled, since it could end the insertion.
  void dotlines(Role role) {
    for (int at = block_.ranges[role].begin; at < block_.ranges[role].end; ++at) {
      const std::string_view line = comparison_.texts[role][at];
      doubled_dots_ = doubled_dots_ || line.starts_with('.');
      out_.write(concat(line.starts_with('.') ? "." : "", without_newline(line), "\n"));
    }
  }

  /// Ends the insertion, and mends its doubled dots in the `count` lines after line `after`.
  void undotlines(int after, int count) {
    out_.write(".\n");
    // Without a doubled dot `s` would match nothing, which ed treats as an error. Clearing the
    // flag keeps dots of the first insertion from causing a substitution in the second.
    if (!std::exchange(doubled_dots_, false)) return;
    out_.write(concat(number_range({after, after + count}), "s/^\\.//\n"));
  }

  const ThreeWayComparison& comparison_;
  const diff3_block& block_;
  LineRange mine_;
  Sink& out_;
  bool doubled_dots_ = false;
};

/// One side of a conflict. A marker always begins a line, so a last line gets its newline here.
void write_conflict_side(std::string_view text, Sink& out) {
  out.write(text);
  if (lacks_final_newline(text)) out.write("\n");
}

void write_conflict(const ThreeWayComparison& comparison, const diff3_block& block,
                    const MergeOptions& options, Sink& out) {
  const bool all_differ = block.kind == Kind::all;
  if (all_differ) {
    out.write(marker('<', options.labels[MINE]));
    write_conflict_side(comparison.text(block, MINE), out);
  }
  // Unless all differ, a block gets here only through `show_2nd`, so a `<` marker is written in
  // either case.
  if (options.show_2nd) {
    out.write(marker(all_differ ? '|' : '<', options.labels[OLDER]));
    write_conflict_side(comparison.text(block, OLDER), out);
  }
  out.write(conflict_separator);
  write_conflict_side(comparison.text(block, YOURS), out);
  out.write(marker('>', options.labels[YOURS]));
}

}  // namespace

void output_diff3(const ThreeWayComparison& comparison, std::string_view margin, Sink& out) {
  for (const diff3_block& block : comparison.blocks) {
    const Listing listing = listing_for(block.kind);
    out.write(listing.header);
    for (const Role role : listing.order) {
      const LineRange range = block.ranges[role];
      out.write(concat(std::to_string(role + 1), ":", replace_command(range)));
      // An empty `silent` equals no role, so all three texts are listed when all differ.
      if (role == listing.silent) continue;
      for (int line = range.begin; line < range.end; ++line) {
        out.write(concat(margin, without_newline(comparison.texts[role][line]), "\n"));
      }
      if (lacks_final_newline(comparison.text(block, role))) out.write(missing_newline_note);
    }
  }
}

bool output_diff3_edscript(const ThreeWayComparison& comparison, const MergeOptions& options,
                           Sink& out) {
  bool conflicts = false;
  // Goes from the last block to the first: ranges count the lines of mine before any edit, and an
  // edit further down leaves the numbers above it valid.
  for (auto block = comparison.blocks.rbegin(); block != comparison.blocks.rend(); ++block) {
    const Treatment chosen = treatment(*block, options);
    if (chosen == Treatment::take_yours) EdWriter(comparison, *block, out).take_yours();
    if (chosen == Treatment::conflict) EdWriter(comparison, *block, out).bracket(options);
    conflicts = conflicts || chosen == Treatment::conflict;
  }
  return conflicts;
}

bool output_diff3_merge(const ThreeWayComparison& comparison, const MergeOptions& options,
                        Sink& out) {
  const Lines& mine = comparison.texts[MINE];
  bool conflicts = false;
  int next = 0;
  for (const diff3_block& block : comparison.blocks) {
    const Treatment chosen = treatment(block, options);
    // `next` stays put, so the kept lines go out with the unchanged ones before the next block
    // that is taken, or at the end.
    if (chosen == Treatment::keep_mine) continue;
    // Of ten lines of mine with a block at {4, 6}, this writes 0 to 3, the text for the block
    // follows, and the last write gives 6 to 9.
    out.write(mine.text({next, block.ranges[MINE].begin}));
    next = block.ranges[MINE].end;
    if (chosen == Treatment::take_yours) {
      out.write(comparison.text(block, YOURS));
    } else {
      write_conflict(comparison, block, options, out);
      conflicts = true;
    }
  }
  out.write(mine.text({next, mine.size()}));
  return conflicts;
}

}  // namespace zeb
