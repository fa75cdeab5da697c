/*
 * Formats messages and ends commands that can't go on. The error and fatal functions hand their
 * arguments to report, which puts a speaker in front and writes the line to the error output; the
 * fatal and usage functions then throw FatalError through error_exit, so control never returns to
 * their caller. Names and the trace switch are read from settings() at each call. CaughtFatal
 * objects raise a shared counter that alters how a fatal message is worded.
 */
#include "base/messages.h"

#include <cstring>

#include "base/output.h"
#include "base/settings.h"
#include "base/strings.h"

namespace zeb {
namespace {

enum class Severity { warning, fatal };

/// The number of `CaughtFatal` stretches that are open.
int caught_fatal_depth = 0;

std::string message_line(std::string_view speaker, std::string_view text, int errnum) {
  if (errnum == 0) return concat(speaker, ": ", text, "\n");
  return concat(speaker, ": ", text, ": ", std::strerror(errnum), "\n");
}

// With program "zeb" and command "commit", a warning begins "zeb commit" and a fatal message "zeb
// [commit aborted]", unless a CaughtFatal is alive.
std::string speaker(Severity severity) {
  const std::string& program = settings().program_name;
  const std::string& command = settings().command_name;
  if (command.empty()) return program;
  if (severity == Severity::warning || caught_fatal_depth > 0) return concat(program, " ", command);
  return concat(program, " [", command, " aborted]");
}

[[gnu::format(printf, 3, 0)]] void report(Severity severity, int errnum, const char* pattern,
                                          va_list arguments) {
  // An empty pattern prints nothing, but a fatal call still throws.
  if (*pattern == '\0') return;
  const ScopedValue keep_errno(errno, errno);
  zeb_outerr(message_line(speaker(severity), vformat(pattern, arguments), errnum));
}

}  // namespace

void error(const char* pattern, ...) {
  va_list arguments;
  va_start(arguments, pattern);
  report(Severity::warning, 0, pattern, arguments);
  va_end(arguments);
}

void error(int errnum, const char* pattern, ...) {
  va_list arguments;
  va_start(arguments, pattern);
  report(Severity::warning, errnum, pattern, arguments);
  va_end(arguments);
}

void fatal(const char* pattern, ...) {
  va_list arguments;
  va_start(arguments, pattern);
  report(Severity::fatal, 0, pattern, arguments);
  // Has to come before error_exit, whose exception would skip it.
  va_end(arguments);
  error_exit();
}

void fatal(int errnum, const char* pattern, ...) {
  va_list arguments;
  va_start(arguments, pattern);
  report(Severity::fatal, errnum, pattern, arguments);
  va_end(arguments);
  error_exit();
}

// A count, not a flag, so that stretches can nest.
CaughtFatal::CaughtFatal() { ++caught_fatal_depth; }

CaughtFatal::~CaughtFatal() { --caught_fatal_depth; }

void say_where(const std::string& update_dir) {
  error("in directory %s:", update_dir.empty() ? "." : update_dir.c_str());
}

void error_exit() { throw FatalError{}; }

void fperror(Sink& stream, int errnum, const char* pattern, ...) {
  va_list arguments;
  va_start(arguments, pattern);
  stream.write(message_line(settings().program_name, vformat(pattern, arguments), errnum));
  va_end(arguments);
}

void trace(const char* pattern, ...) {
  if (!settings().trace) return;
  va_list arguments;
  va_start(arguments, pattern);
  zeb_outerr(vformat(pattern, arguments));
  va_end(arguments);
}

void plain_usage(std::string_view text) {
  std::string shown;
  for (const std::string& name : {settings().program_name, settings().command_name}) {
    // The first %s becomes the program name, the second the command name; any further one stays as
    // written.
    const auto at = text.find("%s");
    if (at == std::string_view::npos) break;
    shown.append(text.substr(0, at)).append(name);
    text.remove_prefix(at + 2);
  }
  zeb_outerr(shown.append(text));
  error_exit();
}

void usage(std::string_view text) {
  plain_usage(
      concat(text, "(Specify the --help global option for a list of other help options)\n"));
}

}  // namespace zeb
