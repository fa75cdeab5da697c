#include "base/strings.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstdio>
#include <cstdlib>

namespace zeb {

std::string format(const char* pattern, ...) {
  va_list arguments;
  va_start(arguments, pattern);
  std::string text = vformat(pattern, arguments);
  va_end(arguments);
  return text;
}

std::string vformat(const char* pattern, va_list arguments) {
  std::array<char, 256> small;
  va_list trial;
  va_copy(trial, arguments);
  const int result = std::vsnprintf(small.data(), small.size(), pattern, trial);
  va_end(trial);
  const auto length = static_cast<std::size_t>(std::max(result, 0));
  if (length < small.size()) return {small.data(), length};

  std::string text(length, '\0');
  std::vsnprintf(text.data(), length + 1, pattern, arguments);
  return text;
}

std::string to_lower(std::string_view text) {
  std::string lowered(text);
  for (char& c : lowered) c = to_lower(c);
  return lowered;
}

std::string_view trim_left(std::string_view text, std::string_view unwanted) {
  return text.substr(std::min(text.find_first_not_of(unwanted), text.size()));
}

std::string_view trim_right(std::string_view text, std::string_view unwanted) {
  return text.substr(0, text.find_last_not_of(unwanted) + 1);
}

std::string replace_all(std::string_view text, std::string_view from, std::string_view to) {
  std::string result;
  result.reserve(text.size());
  for (auto at = text.find(from); at != std::string_view::npos; at = text.find(from)) {
    result.append(text.substr(0, at)).append(to);
    text.remove_prefix(at + from.size());
  }
  result.append(text);
  return result;
}

std::string as_field(std::string_view text, std::string_view separators) {
  std::string field(text);
  std::ranges::replace_if(
      field, [&](char c) { return separators.find(c) != std::string_view::npos; }, '?');
  return field;
}

std::string_view take_until(std::string_view& text, std::string_view separators) {
  const auto end =
      separators.size() == 1 ? text.find(separators.front()) : text.find_first_of(separators);
  const std::string_view taken = text.substr(0, end);
  text.remove_prefix(std::min(taken.size() + 1, text.size()));
  return taken;
}

std::string_view take_while(std::string_view& text, bool (*wanted)(char)) {
  const std::string_view taken(text.begin(), std::find_if_not(text.begin(), text.end(), wanted));
  text.remove_prefix(taken.size());
  return taken;
}

std::vector<std::string_view> split(std::string_view text, char separator) {
  std::vector<std::string_view> fields;
  for (auto at = text.find(separator); at != std::string_view::npos; at = text.find(separator)) {
    fields.push_back(text.substr(0, at));
    text.remove_prefix(at + 1);
  }
  fields.push_back(text);
  return fields;
}

std::vector<std::string_view> split_lines(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    std::string_view line = take_until(text, "\n");
    if (line.ends_with('\r')) line.remove_suffix(1);
    lines.push_back(line);
  }
  return lines;
}

Arguments line2argv(std::string_view line, std::string_view separators) {
  Arguments words;
  while (!line.empty()) {
    const std::string_view word = take_until(line, separators);
    if (!word.empty()) words.emplace_back(word);
  }
  return words;
}

int leading_number(std::string_view text) {
  const long long value = std::strtoll(std::string(text).c_str(), nullptr, 10);
  return static_cast<int>(std::clamp<long long>(value, INT_MIN, INT_MAX));
}

std::string make_message_rcslegal(std::string_view message) {
  message = trim_right(message);
  if (message.empty()) return "*** empty log message ***";
  std::string legal;
  for (const std::string_view line : split(message, '\n')) {
    legal.append(trim_right(line, blanks)).push_back('\n');
  }
  legal.pop_back();
  return legal;
}

}  // namespace zeb
