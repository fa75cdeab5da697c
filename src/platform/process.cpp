#include "platform/process.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <csignal>

#include "base/messages.h"
#include "base/output.h"
#include "base/settings.h"
#include "platform/paths.h"
#include "platform/signals.h"

namespace zeb {
namespace {

/// What a child gets as its standard streams.
struct Streams {
  int input = STDIN_FILENO;
  int output = STDOUT_FILENO;
  int errors = STDERR_FILENO;
};

[[noreturn]] void become(Arguments words, const Streams& streams, const char* complaint) {
  reset_signals_in_child();
  ::dup2(streams.input, STDIN_FILENO);
  ::dup2(streams.output, STDOUT_FILENO);
  ::dup2(streams.errors, STDERR_FILENO);
  if (words.empty()) words.emplace_back();
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  ::execvp(argv.front(), argv.data());
  error(errno, "%s %s", complaint, argv.front());
  ::_exit(127);  // Without unwinding: the locks and files on this stack are the parent's.
}

/// The child's process number, or -1 with `errno` set.
pid_t spawn(const Arguments& words, const Streams& streams, const char* complaint = "cannot exec") {
  zeb_flushout();
  zeb_flusherr();
  const CriticalSection section;
  const pid_t child = ::fork();
  if (child == 0) become(words, streams, complaint);
  return child;
}

/// How the child ended, as `waitpid` tells it.
std::optional<int> wait_for(pid_t child) {
  int ending = 0;
  while (::waitpid(child, &ending, 0) < 0) {
    if (errno != EINTR) return std::nullopt;
  }
  return ending;
}

int exit_status(std::optional<int> ending) {
  if (!ending) return -1;
  if (WIFEXITED(*ending)) return WEXITSTATUS(*ending);
  return WIFSIGNALED(*ending) ? 2 : 1;
}

/// Holds one signal back for a scope. It is then delivered, or forgotten if `ignored`.
class HeldSignal {
 public:
  HeldSignal(int signal, bool ignored) : ignored_(ignored) {
    sigemptyset(&held_);
    sigaddset(&held_, signal);
    sigprocmask(SIG_BLOCK, &held_, &saved_);
  }
  HeldSignal(const HeldSignal&) = delete;
  HeldSignal& operator=(const HeldSignal&) = delete;

  ~HeldSignal() {
    const ScopedValue keep_errno(errno, errno);
    const timespec at_once{};
    if (ignored_) sigtimedwait(&held_, nullptr, &at_once);
    sigprocmask(SIG_SETMASK, &saved_, nullptr);
  }

 private:
  bool ignored_;
  sigset_t held_;
  sigset_t saved_;
};

/// The files that `run_exec` opens for a child.
class Redirections {
 public:
  explicit Redirections(const CommandLine& command)
      : program_(command.words.empty() ? "" : command.words.front()) {}

  bool open(const RunOptions& options) {
    const auto writing = [](bool append) {
      return O_WRONLY | O_CREAT | (append ? O_APPEND : O_TRUNC);
    };
    if (!open(options.input, O_RDONLY, streams_.input)) return false;
    if (!open(options.output, writing(options.append_output), streams_.output)) return false;
    if (options.merge_errors) streams_.errors = STDOUT_FILENO;
    return options.merge_errors ||
           open(options.errors, writing(options.append_errors), streams_.errors);
  }

  const Streams& streams() const { return streams_; }

 private:
  bool open(const MaybeString& path, int flags, int& stream) {
    if (!path) return true;
    const char* real_path = *path == null_device() ? "/dev/null" : path->c_str();
    stream = files_.emplace_back(::open(real_path, flags | O_CLOEXEC, 0666)).number();
    if (stream >= 0) return true;
    error(errno, "cannot open %s for %s (prog %s)", path->c_str(),
          flags == O_RDONLY ? "reading" : "writing", program_.c_str());
    return false;
  }

  std::string program_;
  std::vector<Descriptor> files_;
  Streams streams_;
};

struct Pipe {
  Descriptor read_end;
  Descriptor write_end;
};

std::optional<Pipe> try_pipe() {
  std::array<int, 2> ends{};
  if (::pipe2(ends.data(), O_CLOEXEC) != 0) return std::nullopt;
  return Pipe{Descriptor(ends[0]), Descriptor(ends[1])};
}

Pipe make_pipe() {
  auto pipe = try_pipe();
  if (!pipe) fatal(errno, "cannot create pipe");
  return std::move(*pipe);
}

pid_t spawn_or_fail(const CommandLine& command, const Streams& streams, const char* complaint) {
  const pid_t child = spawn(command.words, streams, complaint);
  if (child < 0) fatal(errno, "cannot fork");
  return child;
}

}  // namespace

void guard_against_parent() {
  // The next file opened would take the place of a closed standard stream, and messages would be
  // written into it. The stand-in refuses all writing.
  for (const int stream : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
    if (::fcntl(stream, F_GETFD) < 0) ::open("/dev/null", O_RDONLY);
  }
  // While this signal is ignored, the system throws the exit status of every child away.
  std::signal(SIGCHLD, SIG_DFL);
}

CommandLine run_setup(std::string_view command) { return {line2argv(command)}; }

void run_print(const CommandLine& command, Sink& stream) {
  std::string text;
  for (const std::string& word : command.words) {
    text += concat(text.empty() ? "'" : " '", word, "'");
  }
  stream.write(text);
}

void announce_program(const CommandLine& command) {
  print("%s %s: Executing '", settings().program_name.c_str(), settings().command_name.c_str());
  run_print(command, standard_output());
  zeb_output("'\n");
}

int run_exec(const CommandLine& command, const RunOptions& options) {
  if (settings().trace) {
    StringSink words;
    run_print(command, words);
    trace("-> system(%s)\n", words.text().c_str());
  }
  if (settings().noexec && !options.always) return 0;

  Redirections redirections(command);
  if (!redirections.open(options)) return -1;
  const HeldSignal interrupt(SIGINT, options.ignore_interrupts);
  const HeldSignal quit(SIGQUIT, options.ignore_interrupts);
  const pid_t child = spawn(command.words, redirections.streams());
  if (child < 0) return -1;
  const auto ending = wait_for(child);
  if (ending && WIFSIGNALED(*ending) && WTERMSIG(*ending) == SIGPIPE) fatal("broken pipe");
  return exit_status(ending);
}

std::string shell_quote(std::string_view text) {
  return concat("'", replace_all(text, "'", "'\\''"), "'");
}

void ShellPipe::write(std::string_view bytes) {
  const HeldSignal broken_pipe(SIGPIPE, true);
  pipe_.write(bytes);
}

int ShellPipe::close() {
  if (child_ < 0) return -1;
  {
    const HeldSignal broken_pipe(SIGPIPE, true);
    static_cast<void>(pipe_.close());
  }
  return exit_status(wait_for(std::exchange(child_, -1)));
}

std::optional<ShellPipe> run_popen(const std::string& command, PipeDirection direction) {
  const bool writing = direction == PipeDirection::to_child;
  trace("-> run_popen(%s,%s)\n", command.c_str(), writing ? "w" : "r");
  if (settings().noexec) return std::nullopt;

  auto pipe = try_pipe();
  if (!pipe) return std::nullopt;
  const Streams streams = writing ? Streams{.input = pipe->read_end.number()}
                                  : Streams{.output = pipe->write_end.number()};
  const pid_t child = spawn({"/bin/sh", "-c", command}, streams);
  if (child < 0) return std::nullopt;
  return ShellPipe(child, File(std::move(writing ? pipe->write_end : pipe->read_end), Mode::text));
}

PipedChild piped_child(const CommandLine& command) {
  Pipe input = make_pipe();
  Pipe output = make_pipe();
  const Streams streams{.input = input.read_end.number(), .output = output.write_end.number()};
  return {spawn_or_fail(command, streams, "cannot exec"), std::move(input.write_end),
          std::move(output.read_end)};
}

PipedChild filter_stream_through_program(Descriptor stream, PipeDirection direction,
                                         const CommandLine& command) {
  Pipe pipe = make_pipe();
  if (direction == PipeDirection::to_child) {
    const Streams streams{.input = pipe.read_end.number(), .output = stream.number()};
    return {spawn_or_fail(command, streams, "couldn't exec"), std::move(pipe.write_end), {}};
  }
  const Streams streams{.input = stream.number(), .output = pipe.write_end.number()};
  return {spawn_or_fail(command, streams, "couldn't exec"), {}, std::move(pipe.read_end)};
}

void close_on_exec(int descriptor) {
  if (::fcntl(descriptor, F_SETFD, FD_CLOEXEC) != 0) {
    fatal(errno, "can't set close-on-exec flag on %d", descriptor);
  }
}

}  // namespace zeb
