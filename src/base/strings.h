// Formatting, splitting and classifying text. Everything here is ASCII, whatever the locale.
#pragma once

#include <charconv>
#include <cstdarg>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zeb {

/// A text that may be absent, which is not the same as empty.
using MaybeString = std::optional<std::string>;

/// A command line, or a list of names.
using Arguments = std::vector<std::string>;

/// For messages: the text, or `absent`.
inline const char* c_str(const MaybeString& text, const char* absent = "") {
  return text ? text->c_str() : absent;
}

[[gnu::format(printf, 1, 2)]] std::string format(const char* pattern, ...);
[[gnu::format(printf, 1, 0)]] std::string vformat(const char* pattern, va_list arguments);

/// The pieces one after the other; unlike `+`, it takes string views.
template <typename... Pieces>
std::string concat(const Pieces&... pieces) {
  std::string result;
  ((result += pieces), ...);
  return result;
}

inline constexpr std::string_view blanks = " \t";
inline constexpr std::string_view white_space = " \t\n\v\f\r";

constexpr bool is_digit(char c) { return c >= '0' && c <= '9'; }
constexpr bool is_upper(char c) { return c >= 'A' && c <= 'Z'; }
constexpr bool is_letter(char c) { return is_upper(c) || (c >= 'a' && c <= 'z'); }
constexpr bool is_space(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
constexpr char to_lower(char c) { return is_upper(c) ? static_cast<char>(c - 'A' + 'a') : c; }

/// Removes the differences that a file system may ignore: letter case, and `\` against `/`.
constexpr char fold(char c) { return c == '\\' ? '/' : to_lower(c); }

constexpr bool starts_with_digit(std::string_view text) {
  return !text.empty() && is_digit(text.front());
}

std::string to_lower(std::string_view text);
std::string_view trim_left(std::string_view text, std::string_view unwanted = white_space);
std::string_view trim_right(std::string_view text, std::string_view unwanted = white_space);
std::string replace_all(std::string_view text, std::string_view from, std::string_view to);

/// The text with `?` for each of the `separators`, so that it can be one field between them.
std::string as_field(std::string_view text, std::string_view separators);

inline std::string_view strip_trailing_newlines(std::string_view text) {
  return trim_right(text, "\n");
}

/// Removes from `text` what stands before the first of the `separators`, and that separator,
/// and returns the former. Without a separator it takes everything.
std::string_view take_until(std::string_view& text, std::string_view separators);

/// Removes from `text` the characters at its start that are `wanted`, and returns them.
std::string_view take_while(std::string_view& text, bool (*wanted)(char));

/// Every field between the separators, empty ones too: `a//b` has three.
std::vector<std::string_view> split(std::string_view text, char separator);

/// The opposite: the fields with the separator between them.
template <typename Fields>
std::string join(const Fields& fields, char separator) {
  std::string text;
  for (const auto& field : fields) text.append(field).push_back(separator);
  if (!text.empty()) text.pop_back();
  return text;
}

/// The lines without their ends, which may be LF or CR LF. The last line needs no end.
std::vector<std::string_view> split_lines(std::string_view text);

/// The words between any of the separators; there is no quoting and no empty word.
Arguments line2argv(std::string_view line, std::string_view separators = blanks);

/// The number that is the whole of `text`; nothing if there is more, less, or too much for T.
template <typename T>
std::optional<T> parse_number(std::string_view text, int base = 10) {
  T value{};
  const auto [end, failure] = std::from_chars(text.data(), text.data() + text.size(), value, base);
  if (failure != std::errc{} || end != text.data() + text.size()) return std::nullopt;
  return value;
}

/// The number at the start of `text`, as `atoi` reads it, but held within the range of int.
int leading_number(std::string_view text);

/// A log message as it is stored: no white space at the ends of its lines, and never empty.
std::string make_message_rcslegal(std::string_view message);

}  // namespace zeb
