/*
 * Cuts an RCS file's image into keys, values, words and numbers. Each `rcsbuf` scan moves the one
 * offset `at_` forward and loads more of the image at the end of the loaded part, so `at_end` has
 * to come back false before `peek` may look. Values leave the scan with their at signs still
 * doubled; `bytes` and `polished` undo that on request.
 */
#include "rcs/tokenizer.h"

#include "base/messages.h"

namespace zeb {
namespace {

constexpr auto npos = std::string_view::npos;

constexpr auto in_key = [](char c) { return c != ';' && !is_rcs_space(c); };
bool in_number(char c) { return is_digit(c) || c == '.'; }
// A blank counts as part of a word, so `a b` is one word; `getword` trims what trails.
bool in_word(char c) {
  return c >= ' ' && c <= '~' && c != ';' && c != '$' && c != ',' && c != '@' && c != ':';
}

/// Words and at-strings as one text.
std::string flatten(std::string_view raw) {
  std::string text;
  bool in_string = false;
  for (std::size_t at = 0; at < raw.size(); ++at) {
    if (raw[at] != '@') {
      text += raw[at];
    } else if (in_string && raw.substr(at).starts_with("@@")) {
      text += raw[at++];
    } else {
      // A lone sign opens or closes a string, and so does each of two outside one. `@b@@c@ d`
      // gives `b@c`, two blanks and `d`.
      in_string = !in_string;
      text += ' ';
    }
  }
  const std::string_view unpadded = trim_left(text, rcs_white_space);
  return std::string(trim_right(unpadded, rcs_white_space));
}

}  // namespace

std::optional<std::pair<std::string_view, std::string_view>> split_entry(std::string_view entry) {
  const auto colon = entry.find(':');
  if (colon == npos || colon == 0) return std::nullopt;
  return std::pair(entry.substr(0, colon), entry.substr(colon + 1));
}

Bytes RcsValue::bytes() const {
  if (raw.find('@') == npos) return Bytes(raw);
  if (!is_string) return Bytes(flatten(raw));
  std::string text;
  text.reserve(raw.size());
  std::string_view rest = raw;
  for (auto at = rest.find('@'); at != npos; at = rest.find('@')) {
    text.append(rest.substr(0, at + 1));
    // `take_string` ends at a lone sign, so those left in a string come in pairs, and this stays
    // within the text: `a@@b` adds `a@`, then `b`.
    rest.remove_prefix(at + 2);
  }
  text.append(rest);
  return Bytes(std::move(text));
}

std::string RcsValue::polished() const {
  if (is_string) return copy();
  std::string text;
  for (const std::string& word : line2argv(bytes().view(), rcs_white_space)) {
    text.append(text.empty() ? "" : " ").append(word);
  }
  return text;
}

bool rcsbuf::at_end() {
  while (at_ >= image_.loaded().size()) {
    if (!image_.load_more()) return true;
  }
  return false;
}

std::string_view rcsbuf::since(std::size_t start) const {
  return image_.loaded().substr(start, at_ - start);
}

template <typename Wanted>
std::string_view rcsbuf::take(Wanted wanted) {
  const std::size_t start = at_;
  // A token may run past the loaded part, so the scan resumes at `at_` after each load, and the
  // view is cut last.
  do {
    const std::string_view loaded = image_.loaded();
    std::size_t at = at_;
    while (at < loaded.size() && wanted(loaded[at])) ++at;
    at_ = at;
  } while (at_ >= image_.loaded().size() && image_.load_more());
  return since(start);
}

bool rcsbuf::skip_space() {
  take([](char c) { return is_rcs_space(c); });
  return !at_end();
}

void rcsbuf::expect_more() {
  if (!skip_space()) fatal("unexpected end of file reading %s", name());
}

RcsValue rcsbuf::take_string() {
  const std::size_t start = ++at_;
  for (;;) {
    if (at_end()) fatal("EOF while looking for end of string in RCS file %s", name());
    const std::size_t sign = image_.loaded().find('@', at_);
    if (sign == npos) {
      at_ = image_.loaded().size();
      continue;
    }
    at_ = sign + 1;
    // The next byte tells a closing sign from a doubled one, and `at_end` loads it if need be.
    // `@a@@b@;` gives `a@@b` and leaves `at_` on the semicolon.
    if (at_end() || peek() != '@') {
      return {.raw = image_.loaded().substr(start, sign - start), .is_string = true};
    }
    ++at_;
  }
}

RcsValue rcsbuf::take_value() {
  const std::size_t start = at_;
  if (peek() == '@') {
    const RcsValue string = take_string();
    if (skip_space() && peek() == ';') {
      ++at_;
      return string;
    }
  }
  // `start` still marks the beginning, even if a string has been read, so `@a;b@ c;` gives `@a;b@
  // c`. `take_string` passes over the semicolon inside.
  for (;;) {
    take([](char c) { return c != ';' && c != '@'; });
    if (at_end()) fatal("EOF in value in RCS file %s", name());
    if (peek() == ';') break;
    take_string();
  }
  std::string_view raw = since(start);
  while (!raw.empty() && is_rcs_space(raw.back())) raw.remove_suffix(1);
  ++at_;
  return {.raw = raw};
}

std::optional<Phrase> rcsbuf::getkey() {
  const auto key = getid();
  if (!key) return std::nullopt;
  if (at_end()) fatal("EOF in key in RCS file %s", name());
  if (!skip_space()) fatal("EOF while looking for value in RCS file %s", name());
  if (peek() == ';' || !takes_bare_string(*key)) return Phrase{*key, take_value()};
  // Without an at sign the value is empty, and the byte stays unread for the next token.
  return Phrase{*key, peek() == '@' ? take_string() : RcsValue{}};
}

std::optional<std::string_view> rcsbuf::getid() {
  if (!skip_space()) return std::nullopt;
  return take(in_key);
}

RcsValue rcsbuf::getstring() {
  expect_more();
  if (peek() != '@') fatal("expected @-string at `%c' in %s", peek(), name());
  return take_string();
}

std::optional<RcsValue> rcsbuf::getword() {
  expect_more();
  const char first = peek();
  if (first == '@') return take_string();
  if (first == ';' || first == ':') {
    ++at_;
    return first == ':' ? std::optional(RcsValue{.raw = ":"}) : std::nullopt;
  }
  const std::string_view word = take(in_word);
  if (at_end()) expect_more();
  // Only a semicolon or white space may follow a word, so `a:b` is refused. So is `$`, at which
  // `take` stops at once with an empty word.
  if (first == '.' || in_key(peek())) fatal("illegal special character in RCS field in %s", name());
  return RcsValue{.raw = trim_right(word)};
}

std::optional<std::string_view> rcsbuf::getrevnum() {
  if (!skip_space()) return std::nullopt;
  const std::string_view number = take(in_number);
  if (at_end()) fatal("unexpected EOF reading revision number in RCS file %s", name());
  // If the first byte is neither digit nor dot, `number` is empty and this is fatal, so no empty
  // number is returned.
  if (!is_rcs_space(peek())) {
    fatal("unexpected `%c' reading revision number in RCS file %s", peek(), name());
  }
  return number;
}

}  // namespace zeb
