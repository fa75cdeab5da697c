// Warnings, fatal errors, trace lines and usage texts, all on standard error.
//
// Where a function takes an `errnum` and it is not 0, the system's text for it ends the message.
#pragma once

#include <cerrno>
#include <string>
#include <string_view>

#include "base/sink.h"

namespace zeb {

/// Ends the program with status 1 once `main` catches it. The message is out already, and on the
/// way every lock and half-made file is undone by its owner.
struct FatalError {};

/// Prints "zeb update: text" and returns, with `errno` as it was.
[[gnu::format(printf, 1, 2)]] void error(const char* pattern, ...);
[[gnu::format(printf, 2, 3)]] void error(int errnum, const char* pattern, ...);

/// Prints "zeb [update aborted]: text" and throws `FatalError`. While a `CaughtFatal` lives, the
/// text is printed as by `error`, since the caller goes on.
[[noreturn, gnu::format(printf, 1, 2)]] void fatal(const char* pattern, ...);
[[noreturn, gnu::format(printf, 2, 3)]] void fatal(int errnum, const char* pattern, ...);

/// Marks a stretch whose fatal errors the caller catches and outlives, so that their messages do
/// not say that the command was aborted. Stretches nest.
class CaughtFatal {
 public:
  CaughtFatal();
  ~CaughtFatal();
  CaughtFatal(const CaughtFatal&) = delete;
  CaughtFatal& operator=(const CaughtFatal&) = delete;
};

/// Names the working directory that the next message is about; an empty name is the current one.
void say_where(const std::string& update_dir);

/// Throws `FatalError` without a further word.
[[noreturn]] void error_exit();

/// Writes "zeb: text" to `stream`, without the command's name.
[[gnu::format(printf, 3, 4)]] void fperror(Sink& stream, int errnum, const char* pattern, ...);

/// Prints the text as it is, under -t only.
[[gnu::format(printf, 1, 2)]] void trace(const char* pattern, ...);

/// Prints the text and throws `FatalError`. The text's first `%s` stands for the program's name,
/// its second for the command's.
[[noreturn]] void plain_usage(std::string_view text);

/// The same for a command's usage text, which ends with a line that points to --help.
[[noreturn]] void usage(std::string_view text);

}  // namespace zeb
