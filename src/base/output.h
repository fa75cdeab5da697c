// The program's standard streams. Results and messages appear in the order in which they were
// produced, even when both go to one file.
#pragma once

#include <optional>
#include <string_view>

#include "base/sink.h"
#include "base/strings.h"

namespace zeb {

/// Buffered. A failed write does not interrupt the command; see `output_failure`.
void zeb_output(std::string_view text);
inline void zeb_output_binary(std::string_view bytes) { zeb_output(bytes); }
[[gnu::format(printf, 1, 2)]] void print(const char* pattern, ...);

/// One piece of a tagged line: the tag "newline" ends the line, any other shows its text.
/// Tags that begin with `+` or `-` open and close a group, and have no text.
void zeb_output_tagged(std::string_view tag, std::optional<std::string_view> text = {});

/// Flushes standard output, then writes to standard error.
void zeb_outerr(std::string_view text);

void zeb_flushout();
void zeb_flusherr();

Sink& standard_output();
Sink& standard_error();

/// Flushes standard output and returns the error number of the first write that failed, or 0.
int output_failure();

/// Shows what is pending, then reads one line of standard input, without its line feed.
MaybeString read_answer();

/// Whether the next line of standard input begins with `y` or `Y`.
bool yesno();

}  // namespace zeb
