/*
 * Cuts the text of a date into the tokens that DateParser reads. date_tokens lowercases the text
 * and calls take_token until none is left; each call removes at least one character from the
 * front, so the loop ends. Words go to LookupWord, which tries the constant tables in a fixed
 * order and keeps the first hit. What nothing recognizes becomes an unusable token rather than
 * being dropped, and the parser, having no rule for it, rejects the whole text.
 */
#include "base/date_words.h"

#include <array>
#include <optional>
#include <span>
#include <string>
#include <utility>

#include "base/strings.h"

namespace zeb {
namespace {

using enum DateToken::Kind;

struct Word {
  std::string_view name;
  DateToken::Kind kind;
  int value = 0;
};

constexpr int minute = 60;
constexpr int hour = 60 * minute;
constexpr int day = 24 * hour;

// clang-format off
constexpr auto MeridianTable = std::to_array<Word>({
    {"am", meridian, 0}, {"a.m.", meridian, 0}, {"pm", meridian, 12}, {"p.m.", meridian, 12},
});

// Three-letter forms such as "jan" are left out because LookupWord finds them by prefix; other
// short forms must be listed, as they have to match whole.
constexpr auto MonthDayTable = std::to_array<Word>({
    {"january", month, 1}, {"february", month, 2}, {"march", month, 3}, {"april", month, 4},
    {"may", month, 5}, {"june", month, 6}, {"july", month, 7}, {"august", month, 8},
    {"september", month, 9}, {"sept", month, 9}, {"october", month, 10}, {"november", month, 11},
    {"december", month, 12}, {"sunday", weekday, 0}, {"monday", weekday, 1},
    {"tuesday", weekday, 2}, {"tues", weekday, 2}, {"wednesday", weekday, 3},
    {"wednes", weekday, 3}, {"thursday", weekday, 4}, {"thur", weekday, 4}, {"thurs", weekday, 4},
    {"friday", weekday, 5}, {"saturday", weekday, 6},
});

// Singular only: LookupWord drops one final s before it searches here.
constexpr auto UnitsTable = std::to_array<Word>({
    {"year", month_unit, 12}, {"month", month_unit, 1}, {"fortnight", time_unit, 14 * day},
    {"week", time_unit, 7 * day}, {"day", time_unit, day}, {"hour", time_unit, hour},
    {"minute", time_unit, minute}, {"min", time_unit, minute}, {"second", time_unit, 1},
    {"sec", time_unit, 1},
});

// "next" is 2 because RelativeDate counts the coming weekday as 1, so "next monday" is a week
// after that one. "today" and "now" add zero seconds but still count as a relative item, so alone
// they mean the present moment, not midnight.
constexpr auto OtherTable = std::to_array<Word>({
    {"tomorrow", time_unit, day}, {"yesterday", time_unit, -day}, {"today", time_unit, 0},
    {"now", time_unit, 0}, {"this", time_unit, 0}, {"last", number, -1}, {"next", number, 2},
    {"first", number, 1}, {"third", number, 3}, {"fourth", number, 4}, {"fifth", number, 5},
    {"sixth", number, 6}, {"seventh", number, 7}, {"eighth", number, 8}, {"ninth", number, 9},
    {"tenth", number, 10}, {"eleventh", number, 11}, {"twelfth", number, 12}, {"ago", ago, 0},
    {"dst", daylight_marker, 0},
});

// A daylight zone holds the offset of its standard time, and Convert takes the hour off later:
// noon pdt is 12:00 + 480 minutes - 1 hour = 19:00 UTC.
constexpr auto TimezoneTable = std::to_array<Word>({
    {"gmt", zone, 0}, {"ut", zone, 0}, {"utc", zone, 0}, {"wet", zone, 0},
    {"bst", daylight_zone, 0}, {"wat", zone, 60}, {"at", zone, 120}, {"ast", zone, 240},
    {"adt", daylight_zone, 240}, {"est", zone, 300}, {"edt", daylight_zone, 300},
    {"cst", zone, 360}, {"cdt", daylight_zone, 360}, {"mst", zone, 420},
    {"mdt", daylight_zone, 420}, {"pst", zone, 480}, {"pdt", daylight_zone, 480},
    {"yst", zone, 540}, {"ydt", daylight_zone, 540}, {"hst", zone, 600},
    {"hdt", daylight_zone, 600}, {"cat", zone, 600}, {"ahst", zone, 600}, {"nt", zone, 660},
    {"idlw", zone, 720}, {"cet", zone, -60}, {"met", zone, -60}, {"mewt", zone, -60},
    {"mest", daylight_zone, -60}, {"swt", zone, -60}, {"sst", daylight_zone, -60},
    {"fwt", zone, -60}, {"fst", daylight_zone, -60}, {"eet", zone, -120}, {"bt", zone, -180},
    {"zp4", zone, -240}, {"zp5", zone, -300}, {"zp6", zone, -360}, {"wast", zone, -420},
    {"wadt", daylight_zone, -420}, {"cct", zone, -480}, {"jst", zone, -540}, {"east", zone, -600},
    {"eadt", daylight_zone, -600}, {"gst", zone, -600}, {"nzt", zone, -720}, {"nzst", zone, -720},
    {"nzdt", daylight_zone, -720}, {"idle", zone, -720},
});
// clang-format on

std::optional<DateToken> find_word(std::span<const Word> table, std::string_view name,
                                   bool abbreviated = false) {
  for (const Word& word : table) {
    if (abbreviated ? word.name.starts_with(name) : word.name == name) {
      return DateToken{word.kind, word.value};
    }
  }
  return std::nullopt;
}

/// The zones that have one letter for a name, an hour apart. There is no `j`.
std::optional<DateToken> military_zone(std::string_view name) {
  constexpr std::string_view east_to_west = "yxwvutsrqponzabcdefghiklm";
  const auto place = east_to_west.find(name);
  // The length has to be tested too, since find also hits on runs such as "abc".
  if (name.size() != 1 || place == std::string_view::npos) return std::nullopt;
  return DateToken{zone, (static_cast<std::int64_t>(place) - 12) * 60};
}

std::string_view without_final(char c, std::string_view text) {
  return text.ends_with(c) ? text.substr(0, text.size() - 1) : text;
}

DateToken LookupWord(std::string_view word) {
  // Comes before the dot is cut, as "p.m." is listed with its last dot and would no longer match.
  auto token = find_word(MeridianTable, word);
  // Lets a dotted abbreviation pass as three letters: "sat." becomes "sat", a prefix of
  // "saturday".
  if (word.size() == 4) word = without_final('.', word);
  if (!token && word.size() == 3) token = find_word(MonthDayTable, word, true);
  // Longer words still have their dot here, so "sept." is found as "sept".
  if (!token) token = find_word(MonthDayTable, without_final('.', word));
  if (!token) token = find_word(TimezoneTable, word);
  if (!token) token = find_word(UnitsTable, without_final('s', word));
  if (!token) token = find_word(OtherTable, word);
  if (!token) token = military_zone(word);
  if (!token) token = find_word(TimezoneTable, replace_all(word, ".", ""));
  return token.value_or(DateToken{unusable});
}

DateToken take_word(std::string_view& text) {
  if (text.starts_with("zp") && starts_with_digit(text.substr(2))) {  // Names with a digit.
    // Takes exactly three characters, because the letter run below would stop before the digit and
    // look up "zp".
    return LookupWord(std::exchange(text, text.substr(3)).substr(0, 3));
  }
  return LookupWord(take_while(text, [](char c) { return is_letter(c) || c == '.'; }));
}

DateToken take_number(std::string_view& text, DateToken::Kind kind, std::int64_t sign) {
  const std::string_view digits = take_while(text, is_digit);
  // The digits are consumed even when the value doesn't fit in 32 bits, so scanning goes on after
  // them. Their count keeps what the value loses: "0800" gives 800 with 4 digits.
  const auto value = parse_number<std::int32_t>(digits);
  return value ? DateToken{kind, sign * *value, static_cast<int>(digits.size())}
               : DateToken{unusable};
}

/// Comments nest, and one that is never closed takes the rest.
void skip_comment(std::string_view& text) {
  // The caller has removed the first parenthesis, hence depth 1. The loop's step still runs after
  // depth drops to 0, so the closing parenthesis is removed too.
  for (std::size_t depth = 1; depth > 0 && !text.empty(); text.remove_prefix(1)) {
    if (text.front() == '(') ++depth;
    if (text.front() == ')') --depth;
  }
}

/// Nothing for what only separates tokens.
std::optional<DateToken> take_token(std::string_view& text) {
  const char first = text.front();
  if (is_digit(first)) return take_number(text, number, 1);
  if (is_letter(first)) return take_word(text);
  text.remove_prefix(1);
  switch (first) {
    case ':': return DateToken{colon};
    case '/': return DateToken{slash};
    case ',': return DateToken{comma};
    case '(': skip_comment(text); return std::nullopt;
    case '+':
    case '-':
      // A sign with no digit after it only separates: "17-may-1997" gives 17, may and -1997, and
      // date_item negates the last one back.
      if (!starts_with_digit(text)) return std::nullopt;
      return take_number(text, signed_number, first == '-' ? -1 : 1);
    default: return is_space(first) ? std::nullopt : std::optional(DateToken{unusable});
  }
}

}  // namespace

std::vector<DateToken> date_tokens(std::string_view text) {
  // The tables are in lower case and compare exactly. The views in rest point into this string, so
  // it must outlive the loop.
  const std::string lowered = to_lower(text);
  std::vector<DateToken> tokens;
  for (std::string_view rest = lowered; !rest.empty();) {
    if (const auto token = take_token(rest)) tokens.push_back(*token);
  }
  return tokens;
}

}  // namespace zeb
