// What the two engines share at their entry points: messages, operands and the output.
#pragma once

#include <sys/stat.h>

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "base/sink.h"
#include "base/strings.h"
#include "platform/file.h"

namespace zeb {

/// Abandons an engine's run, but never the program: see `run_engine`.
struct EngineError {
  std::string message = {};  ///< Empty if it has been printed already.
  bool suggest_help = false;
};

/// Prints "program: text" on standard error.
void diff_error(std::string_view program, std::string_view text);

/// The text, followed by the system's words for `errno`.
std::string with_reason(std::string_view text);

/// What `run` returns, or `diff_trouble` after the message of an `EngineError`.
int run_engine(const std::string& program, const std::function<int()>& run);

/// Throws unless there are exactly so many.
void expect_operands(const Arguments& operands, std::size_t count);

/// For -v and --help. They throw if the text cannot be written.
void print_version(const char* engine);
void print_help(std::string_view program, std::string_view text);

/// Lets `run` write to the file `output`, or else to standard output, and returns its result.
/// Throws if the output cannot be opened or written.
int with_output(const std::string& program, const MaybeString& output,
                const std::function<int(Sink&)>& run);

/// The operand that stands for standard input.
inline constexpr std::string_view standard_input_name = "-";

/// Of a file, of what is left of standard input, or of the null device, which need not exist.
/// Nothing, with `errno` set, on failure.
std::optional<struct stat> operand_status(const std::string& name);

/// Likewise, the contents.
MaybeString read_operand(const std::string& name, Mode mode);

/// Whether there is a NUL byte near the beginning.
bool looks_binary(std::string_view bytes);

}  // namespace zeb
