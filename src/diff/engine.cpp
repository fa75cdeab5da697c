/*
 * Runs an engine's body and turns an `EngineError` thrown in it into messages and the result
 * `diff_trouble`. Wrong operand counts and failed writes throw, whereas the operand functions
 * return nothing on failure, with the cause in `errno` for `with_reason` to put into words.
 * Standard input and the null device are recognised by operand name, before any file is opened by
 * that name.
 */
#include "diff/engine.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <tuple>

#include "base/output.h"
#include "base/settings.h"
#include "diff/diff.h"
#include "platform/clock.h"
#include "platform/filesystem.h"
#include "platform/paths.h"

namespace zeb {
namespace {

void check_standard_output() {
  if (output_failure() != 0) throw EngineError{"write error"};
}

std::optional<struct stat> standard_input_status() {
  struct stat status;
  if (::fstat(STDIN_FILENO, &status) != 0) return std::nullopt;
  if (S_ISREG(status.st_mode)) {
    const off_t position = ::lseek(STDIN_FILENO, 0, SEEK_CUR);
    if (position < 0) return std::nullopt;
    // The caller may have read part of the file already: with 100 bytes and the position at 30, 70
    // are left. A position past the end gives 0, not a negative size.
    status.st_size = std::max<off_t>(0, status.st_size - position);
    status.st_mtime = current_time();
  }
  return status;
}

}  // namespace

void diff_error(std::string_view program, std::string_view text) {
  zeb_outerr(concat(program, ": ", text, "\n"));
}

// Reads `errno` as it stands, so call it straight after the failure, before another call can
// change it.
std::string with_reason(std::string_view text) { return concat(text, ": ", std::strerror(errno)); }

int run_engine(const std::string& program, const std::function<int()>& run) {
  zeb_flushout();  // The option parser writes to standard error without doing so.
  // The engines parse their own options, but leave the caller's parse where it was.
  const ScopedValue caller_position(optind, optind);
  try {
    return run();
  } catch (const EngineError& failure) {
    if (!failure.message.empty()) diff_error(program, failure.message);
    if (failure.suggest_help) {
      diff_error(program, format("Try `%s --help' for more information.", program.c_str()));
    }
    return diff_trouble;
  }
}

void expect_operands(const Arguments& operands, std::size_t count) {
  if (operands.size() == count) return;
  throw EngineError{.message = operands.size() < count ? "missing operand" : "extra operand",
                    .suggest_help = true};
}

void print_version(const char* engine) {
  print("%s - Tarnby textkit version %s\n", engine, "2.7");
  check_standard_output();
}

void print_help(std::string_view program, std::string_view text) {
  zeb_output(concat("Usage: ", program, " ", text));
  check_standard_output();
}

int with_output(const std::string& program, const MaybeString& output,
                const std::function<int(Sink&)>& run) {
  if (!output) {
    const int result = run(standard_output());
    check_standard_output();
    return result;
  }
  File file = File::create(*output, Mode::text);
  if (!file) throw EngineError{with_reason("could not open output file")};
  int result = diff_trouble;
  try {
    // An `EngineError` passes through here to `run_engine`, which prints it, so the file is closed
    // first without a message of its own.
    result = run(file);
  } catch (const EngineError&) {
    std::ignore = file.close();  // What was written so far is kept.
    throw;
  }
  // A failed flush abandons the run, but a failed close is only reported and the result stands.
  if (!file.flush()) throw EngineError{"write error"};
  if (!file.close()) diff_error(program, with_reason("close error on output file"));
  return result;
}

std::optional<struct stat> operand_status(const std::string& name) {
  if (name == standard_input_name) return standard_input_status();
  if (!same_file_name(name, null_device())) return file_status(name);
  // The zeroed status has only its type filled in, so the size and times read as 0.
  struct stat status = {};
  status.st_mode = S_IFCHR;
  return status;
}

MaybeString read_operand(const std::string& name, Mode mode) {
  if (same_file_name(name, null_device())) return "";
  // Standard input is read through a duplicate, so closing `file` leaves descriptor 0 open. The
  // two share one position, which the reading moves on.
  File file = name == standard_input_name
                  ? File(Descriptor(::fcntl(STDIN_FILENO, F_DUPFD_CLOEXEC, 0)), mode)
                  : File::open(name, mode);
  if (!file) return std::nullopt;
  MaybeString contents = file.read_all();
  if (!contents || !file.close()) return std::nullopt;
  return contents;
}

bool looks_binary(std::string_view bytes) {
  constexpr std::size_t first_block = 8192;
  // A NUL at offset 8191 counts and one at 8192 does not. Empty contents are not binary.
  return bytes.substr(0, first_block).find('\0') != std::string_view::npos;
}

}  // namespace zeb
