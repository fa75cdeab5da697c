// The if-then-else style, which writes the two texts as one through the user's formats.
#include <optional>

#include "diff/styles.h"

namespace zeb {
namespace {

/// Old lines, and the new lines that go with them.
struct Group {
  LineRange from;
  LineRange to;
};

// The functions named `take` remove what they have read from the front of a format. If it is not
// there they return nothing, and may have removed a part.

bool take(std::string_view& text, char wanted) {
  if (!text.starts_with(wanted)) return false;
  text.remove_prefix(1);
  return true;
}

std::optional<char> take_any(std::string_view& text) {
  if (text.empty()) return std::nullopt;
  const char first = text.front();
  text.remove_prefix(1);
  return first;
}

/// What follows the `%` of a printf conversion for one number.
MaybeString take_conversion(std::string_view& text) {
  const std::string_view start = text;
  text = trim_left(text, "-");
  take_while(text, is_digit);
  if (take(text, '.')) take_while(text, is_digit);
  if (text.substr(0, 1).find_first_of("doxXc") != 0) return std::nullopt;
  text.remove_prefix(1);
  return concat("%", start.substr(0, start.size() - text.size()));
}

/// A character or an octal code, and the closing apostrophe.
std::optional<int> take_literal(std::string_view& text) {
  std::optional<int> value;
  if (take(text, '\\')) {
    const std::string_view digits = take_while(text, is_digit);
    if (digits.size() <= 3) value = parse_number<int>(digits, 8);
  } else if (const auto c = take_any(text)) {
    value = static_cast<unsigned char>(*c);
  }
  return take(text, '\'') ? value : std::nullopt;
}

std::optional<int> take_group_letter(std::string_view& text, const Group& group) {
  const char letter = take_any(text).value_or('\0');
  const LineRange range = is_upper(letter) ? group.to : group.from;
  switch (to_lower(letter)) {
    case 'e': return range.begin;
    case 'f': return range.begin + 1;
    case 'l': return range.end;
    case 'm': return range.end + 1;
    case 'n': return range.size();
    default: return std::nullopt;
  }
}

/// Whether `(A=B?` holds.
std::optional<bool> take_condition(std::string_view& text, const Group& group) {
  const auto take_operand = [&]() -> std::optional<int> {
    if (starts_with_digit(text)) return leading_number(take_while(text, is_digit));
    return take_group_letter(text, group);
  };
  if (!take(text, '(')) return std::nullopt;
  const auto left = take_operand();
  if (!left || !take(text, '=')) return std::nullopt;
  const auto right = take_operand();
  if (!right || !take(text, '?')) return std::nullopt;
  return *left == *right;
}

/// The text for a directive that both kinds of format have: `%`, or a conversion with a literal or
/// with what `take_letter` knows. Anything else is left in place and gives the `%` before it.
template <typename TakeLetter>
std::string take_common_directive(std::string_view& text, const TakeLetter& take_letter) {
  if (take(text, '%')) return "%";
  std::string_view rest = text;
  const MaybeString conversion = take_conversion(rest);
  if (!conversion) return "%";
  const std::optional<int> value = take(rest, '\'') ? take_literal(rest) : take_letter(rest);
  if (!value) return "%";
  text = rest;
  return format(conversion->c_str(), *value);
}

/// The conditions `%(A=B?THEN:ELSE)` that are open at some point of a group format.
class Conditions {
 public:
  bool printing() const { return open_.empty() || (open_.back().reached && open_.back().chosen); }

  void open(bool holds) { open_.push_back({.reached = printing(), .chosen = holds}); }

  /// Whether `c` ends a part of a condition, which it then does.
  bool end_part(char c) {
    if (open_.empty()) return false;
    Condition& inner = open_.back();
    if (c == ':' && !inner.in_else) {
      inner = {.reached = inner.reached, .chosen = !inner.chosen, .in_else = true};
      return true;
    }
    if (c == '(' && !inner.in_else) ++inner.parentheses;
    if (c != ')' || inner.parentheses-- > 0) return false;
    open_.pop_back();
    return true;
  }

 private:
  struct Condition {
    bool reached = false;  ///< The text around it is printed.
    bool chosen = false;   ///< It selects the present part.
    bool in_else = false;
    int parentheses = 0;  ///< Those open in the then-part's own text.
  };

  std::vector<Condition> open_;
};

class GroupPrinter {
 public:
  GroupPrinter(const Comparison& comparison, const Printer& printer)
      : comparison_(comparison), printer_(printer), formats_(printer.options.formats) {}

  void format_group(std::string_view text, const Group& group) const {
    Conditions conditions;
    while (const auto c = take_any(text)) {
      if (*c == '%') {
        group_directive(text, group, conditions);
      } else if (!conditions.end_part(*c) && conditions.printing()) {
        printer_.out.write({&*c, 1});
      }
    }
  }

 private:
  void group_directive(std::string_view& text, const Group& group, Conditions& conditions) const {
    const Group shown = conditions.printing() ? group : Group{};
    if (take(text, '<')) return print_lines(formats_.old_line, comparison_.from, shown.from);
    if (take(text, '>')) return print_lines(formats_.new_line, comparison_.to, shown.to);
    if (take(text, '=')) return print_lines(formats_.unchanged_line, comparison_.from, shown.from);
    std::string_view rest = text;
    if (const auto holds = take_condition(rest, group)) {
      text = rest;
      return conditions.open(*holds);
    }
    const std::string result = take_common_directive(
        text, [&](std::string_view& letter) { return take_group_letter(letter, group); });
    if (conditions.printing()) printer_.out.write(result);
  }

  void print_lines(std::string_view text, const Lines& lines, LineRange range) const {
    for (int line = range.begin; line < range.end; ++line) format_line(text, lines[line], line + 1);
  }

  void format_line(std::string_view text, std::string_view line, int number) const {
    const auto take_number = [&](std::string_view& letter) {
      return take(letter, 'n') ? std::optional(number) : std::nullopt;
    };
    while (const auto c = take_any(text)) {
      if (*c != '%') {
        printer_.out.write({&*c, 1});
      } else if (take(text, 'L')) {
        printer_.print_text(line);
      } else if (take(text, 'l')) {
        printer_.print_text(without_newline(line));
      } else {
        printer_.out.write(take_common_directive(text, take_number));
      }
    }
  }

  const Comparison& comparison_;
  const Printer& printer_;
  const IfdefFormats& formats_;
};

const std::string& format_for(const Change& change, const IfdefFormats& formats) {
  if (change.inserted.empty()) return formats.old_group;
  return change.deleted.empty() ? formats.new_group : formats.changed_group;
}

}  // namespace

void print_ifdef_script(const Comparison& comparison, const Printer& printer) {
  const IfdefFormats& formats = printer.options.formats;
  const GroupPrinter groups(comparison, printer);
  walk_whole_texts(
      comparison,
      [&](LineRange from, LineRange to) {
        if (!from.empty()) groups.format_group(formats.unchanged_group, {from, to});
      },
      [&](const Change& change) {
        groups.format_group(format_for(change, formats), {change.deleted, change.inserted});
      });
}

}  // namespace zeb
