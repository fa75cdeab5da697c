// Child programs.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <string_view>

#include "base/sink.h"
#include "base/strings.h"
#include "platform/file.h"

namespace zeb {

/// Mends what the program may have inherited and cannot work with. Call it first of all.
void guard_against_parent();

/// A program and its arguments. No shell is involved.
struct CommandLine {
  Arguments words;

  CommandLine& run_arg(std::string word) {
    words.push_back(std::move(word));
    return *this;
  }
};

/// Splits `command` at blanks and tabs; quotes are ordinary characters.
CommandLine run_setup(std::string_view command);

/// Writes the words, each between single quotes.
void run_print(const CommandLine& command, Sink& stream);

/// Tells the user, on standard output, that a module's program is about to run.
void announce_program(const CommandLine& command);

struct RunOptions {
  /// Files for the standard streams; an absent one is inherited.
  MaybeString input = {};
  MaybeString output = {};
  MaybeString errors = {};
  bool append_output = false;
  bool append_errors = false;
  bool merge_errors = false;       ///< Standard error goes wherever standard output goes.
  bool always = false;             ///< Run under -n too.
  bool ignore_interrupts = false;  ///< Interrupt and quit are the child's alone, not put off.
};

/// Runs the program and returns its exit status: 127 if it cannot be executed, 2 if a signal
/// killed it, and -1, with `errno` set, if it could not be started. Under -n, 0.
int run_exec(const CommandLine& command, const RunOptions& options = {});

/// `text` as one word of a shell command, whatever it holds.
std::string shell_quote(std::string_view text);

enum class PipeDirection { from_child, to_child };

/// A running shell command with one of its streams joined to us, in text mode.
class ShellPipe : public Sink {
 public:
  ShellPipe(ShellPipe&& other) noexcept
      : child_(std::exchange(other.child_, -1)), pipe_(std::move(other.pipe_)) {}
  ~ShellPipe() override { close(); }

  /// What the child does not care to read is dropped; that is no failure.
  void write(std::string_view bytes) override;

  /// All that the child prints; nothing, with `errno` set, on failure.
  MaybeString read_all() { return pipe_.read_all(); }

  /// Waits for the child and returns its status as `run_exec` does.
  int close();

 private:
  friend std::optional<ShellPipe> run_popen(const std::string& command, PipeDirection direction);
  ShellPipe(pid_t child, File pipe) : child_(child), pipe_(std::move(pipe)) {}

  pid_t child_;
  File pipe_;
};

/// Nothing under -n, or if the shell cannot be started.
std::optional<ShellPipe> run_popen(const std::string& command, PipeDirection direction);

/// A running program and our ends of its pipes.
struct PipedChild {
  pid_t pid;
  Descriptor to_child;
  Descriptor from_child;
};

/// Starts a program with pipes for both its input and its output. Failure is fatal.
PipedChild piped_child(const CommandLine& command);

/// Puts a filter between us and `stream`: we write into it and it into the stream, or it reads
/// the stream and we read from it. Failure is fatal.
PipedChild filter_stream_through_program(Descriptor stream, PipeDirection direction,
                                         const CommandLine& command);

/// Failure is fatal.
void close_on_exec(int descriptor);

}  // namespace zeb
