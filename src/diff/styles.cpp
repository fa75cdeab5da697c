// What the styles share, and the four that are plain lists of commands.
#include "diff/styles.h"

namespace zeb {
namespace {

// Columns count from the start of the text and leave the margin out, so tab stops fall where they
// would without it. With "ab\tc", the tab comes at column 2, adds 6 blanks and leaves the column
// at 8.
std::string with_tabs_expanded(std::string_view text, std::string_view margin) {
  std::string result;
  std::size_t column = 0;
  while (!text.empty()) {
    const char c = text.front();
    text.remove_prefix(1);
    if (c == '\t') {
      result.append(tab_width - column % tab_width, ' ');
      column += tab_width - column % tab_width;
    } else if (c == '\r') {
      result += c;
      // Output starts again at the left edge after a carriage return, so the margin is written
      // anew, except where the line ends there. The test for empty text is needed because an empty
      // view does not start with a newline.
      if (!text.empty() && !text.starts_with('\n')) result += margin;
      column = 0;
    } else if (c != '\b') {
      result += c;
      // Control characters and bytes beyond ASCII are copied but take no column.
      if (is_printable(c)) ++column;
    } else if (column > 0) {
      // A backspace at column 0 matches no branch and is dropped, so the column never goes
      // negative.
      result += c;
      --column;
    }
  }
  return result;
}

char change_letter(const Change& change) {
  if (change.inserted.empty()) return 'd';
  return change.deleted.empty() ? 'a' : 'c';
}

/// An editor reads whole lines only, so a missing newline is supplied.
void print_editor_line(std::string_view line, const Printer& printer) {
  printer.print_text(without_newline(line));
  printer.out.write("\n");
}

void print_ed_insertion(const Change& change, const Lines& to, const Printer& printer) {
  bool inserting = true;
  for (int done = 0; done < change.inserted.size(); ++done) {
    const std::string_view line = to[change.inserted.begin + done];
    // The deleted lines are gone by now, so this is the number of the last line already in place,
    // after which an insertion resumes.
    const int line_before = change.deleted.begin + done;
    if (!inserting) printer.out.print("%da\n", line_before);
    inserting = without_newline(line) != ".";
    if (inserting) {
      print_editor_line(line, printer);
    } else {
      // A lone dot would end the insertion, so it goes in doubled and is mended afterwards.
      printer.out.print("..\n.\n%ds/^\\.\\././\n", line_before + 1);
    }
  }
  // After a lone dot the insertion is already closed, and another dot would be read as a command.
  if (inserting) printer.out.write(".\n");
}

}  // namespace

std::string number_range(LineRange range, char separator) {
  // Ranges count from 0 and exclude their end, so the end is also the last line's number counted
  // from 1: {2, 5} gives "3,5", and the empty {0, 0} gives "0".
  if (range.size() <= 1) return std::to_string(range.end);
  return concat(std::to_string(range.begin + 1), separator, std::to_string(range.end));
}

void Printer::print_text(std::string_view text, std::string_view margin) const {
  if (options.expand_tabs) return out.write(with_tabs_expanded(text, margin));
  out.write(text);
}

void Printer::print_line(std::string_view margin, std::string_view line) const {
  // The margin bypasses tab expansion, so the tab of -T stays a tab even under -t.
  out.write(margin);
  // A unified line's margin is no flag, and is not repeated.
  print_text(line, options.style == OutputStyle::unified ? "" : margin);
  if (!line.ends_with('\n')) out.write(concat("\n", missing_newline_note));
}

void Printer::print_flagged(char flag, const Lines& lines, LineRange range) const {
  const std::string margin = {flag, options.initial_tab ? '\t' : ' '};
  for (int line = range.begin; line < range.end; ++line) print_line(margin, lines[line]);
}

void walk_whole_texts(const Comparison& comparison,
                      const std::function<void(LineRange from, LineRange to)>& common,
                      const std::function<void(const Change&)>& changed) {
  int next_old = 0;
  int next_new = 0;
  for (const Change& change : comparison.changes) {
    if (change.ignorable) continue;
    // The range may be empty, and it takes in the lines of ignorable changes skipped since the
    // last call.
    common({next_old, change.deleted.begin}, {next_new, change.inserted.begin});
    changed(change);
    next_old = change.deleted.end;
    next_new = change.inserted.end;
  }
  common({next_old, comparison.from.size()}, {next_new, comparison.to.size()});
}

void print_normal_script(const Comparison& comparison, const Printer& printer) {
  for (const Change& change : comparison.changes) {
    if (change.ignorable) continue;
    const char letter = change_letter(change);
    printer.out.write(
        concat(number_range(change.deleted), letter, number_range(change.inserted), "\n"));
    // An empty range prints nothing, so additions and deletions need no case of their own.
    printer.print_flagged('<', comparison.from, change.deleted);
    if (letter == 'c') printer.out.write("---\n");
    printer.print_flagged('>', comparison.to, change.inserted);
  }
}

void print_ed_script(const Comparison& comparison, const Printer& printer) {
  // The last change comes first, so that no command moves the lines of a later one.
  for (auto change = comparison.changes.rbegin(); change != comparison.changes.rend(); ++change) {
    if (change->ignorable) continue;
    printer.out.write(concat(number_range(change->deleted), change_letter(*change), "\n"));
    if (!change->inserted.empty()) print_ed_insertion(*change, comparison.to, printer);
  }
}

void pr_forward_ed_script(const Comparison& comparison, const Printer& printer) {
  for (const Change& change : comparison.changes) {
    if (change.ignorable) continue;
    printer.out.write(concat(change_letter(change), number_range(change.deleted, ' '), "\n"));
    for (int line = change.inserted.begin; line < change.inserted.end; ++line) {
      print_editor_line(comparison.to[line], printer);
    }
    if (!change.inserted.empty()) printer.out.write(".\n");
  }
}

void print_rcs_script(const Comparison& comparison, const Printer& printer) {
  for (const auto& [deleted, inserted, ignorable] : comparison.changes) {
    if (ignorable) continue;
    if (!deleted.empty()) printer.out.print("d%d %d\n", deleted.begin + 1, deleted.size());
    if (!inserted.empty()) printer.out.print("a%d %d\n", deleted.end, inserted.size());
    for (int line = inserted.begin; line < inserted.end; ++line) {
      // The count in the command says how many lines follow, so a lone dot needs no care, and a
      // missing final newline stays missing, without a note.
      printer.print_text(comparison.to[line]);
    }
  }
}

}  // namespace zeb
