#include "base/output.h"

#include <cassert>
#include <cerrno>
#include <cstdio>

namespace zeb {
namespace {

int first_output_failure = 0;

void note_output_failure() {
  if (first_output_failure == 0) first_output_failure = errno;
}

template <void (*put)(std::string_view)>
class StreamSink final : public Sink {
 public:
  void write(std::string_view bytes) override { put(bytes); }
};

}  // namespace

void zeb_output(std::string_view text) {
  if (text.empty()) return;
  if (fwrite_unlocked(text.data(), 1, text.size(), stdout) != text.size()) note_output_failure();
}

void print(const char* pattern, ...) {
  va_list arguments;
  va_start(arguments, pattern);
  if (std::vprintf(pattern, arguments) < 0) note_output_failure();
  va_end(arguments);
}

void zeb_output_tagged(std::string_view tag, std::optional<std::string_view> text) {
  assert(!text || !(tag.starts_with('+') || tag.starts_with('-')));
  zeb_output(tag == "newline" ? "\n" : text.value_or(""));
}

void zeb_outerr(std::string_view text) {
  zeb_flushout();
  if (!text.empty()) std::fwrite(text.data(), 1, text.size(), stderr);
}

void zeb_flushout() {
  if (std::fflush(stdout) != 0) note_output_failure();
}

void zeb_flusherr() { std::fflush(stderr); }

Sink& standard_output() {
  static StreamSink<zeb_output> sink;
  return sink;
}

Sink& standard_error() {
  static StreamSink<zeb_outerr> sink;
  return sink;
}

int output_failure() {
  zeb_flushout();
  return first_output_failure;
}

MaybeString read_answer() {
  zeb_flusherr();
  zeb_flushout();
  int c = std::getchar();
  if (c == EOF) return std::nullopt;
  std::string line;
  for (; c != EOF && c != '\n'; c = std::getchar()) line += static_cast<char>(c);
  return line;
}

bool yesno() { return to_lower(read_answer().value_or("")).starts_with('y'); }

}  // namespace zeb
