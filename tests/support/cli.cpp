/*
 * Runs shell commands against the built program and turns each result into an Outcome. `run` does
 * the work by way of files in the scratch directory; `ok` and `fails` add a check of the status
 * and hand back one stream. The project helpers use them to build a repository, and a working copy
 * on request, before a test begins.
 */
#include "support/cli.h"

#include <sys/wait.h>

#include <cstdlib>

#include "base/strings.h"
#include "platform/filesystem.h"
#include "platform/process.h"

namespace zeb {

CliTest::CliTest() {
  ::setenv("SCRATCH", scratch().c_str(), 1);
  // A sanitizer's usual status is that of an ordinary failure.
  ::setenv("ASAN_OPTIONS", "exitcode=99", 1);
  ::setenv("UBSAN_OPTIONS", "exitcode=99", 1);
}

std::optional<std::string> CliTest::why_untraceable(
    [[maybe_unused]] const std::string& options) const {
#ifdef __SANITIZE_ADDRESS__
  return "the sanitizers do not work under strace";
#else
  // A trial run of `true` shows whether tracing is permitted here and the options are known.
  const Outcome trial = run(concat("strace -o /dev/null ", options, " true"));
  if (trial.status != 0) return "strace cannot trace here: " + trial.err;
  return std::nullopt;
#endif
}

Outcome CliTest::run(const std::string& command, std::string_view input) const {
  write(scratch() + "/stdin", input);
  // The `exec` line redirects the shell itself, so every command that follows it, even on several
  // lines, shares the three files.
  const std::string script =
      concat("PATH=", shell_quote(PROGRAMS_DIR "/" + host_), ":$PATH\n",
             R"(exec <"$SCRATCH/stdin" >"$SCRATCH/stdout" 2>"$SCRATCH/stderr")", "\n", command);
  const int ending = std::system(script.c_str());
  // Death by a signal is reported the way shells do it: signal 11 gives 139.
  Outcome outcome{.status = WIFEXITED(ending) ? WEXITSTATUS(ending) : 128 + WTERMSIG(ending),
                  .out = anonymous(read(scratch() + "/stdout")),
                  .err = anonymous(read(scratch() + "/stderr"))};
  // The output is searched as well as the status, because a command line can hide the status of a
  // program within it.
  EXPECT_THAT(outcome.err, Not(HasSubstr("Sanitizer"))) << "$ " << command;
  EXPECT_THAT(outcome.err, Not(HasSubstr("runtime error:"))) << "$ " << command;
  return outcome;
}

std::string CliTest::ok(const std::string& command, std::string_view input) const {
  const Outcome outcome = run(command, input);
  EXPECT_EQ(outcome.status, 0) << "$ " << command << "\n" << outcome;
  return outcome.out;
}

std::string CliTest::fails(const std::string& command, std::string_view input) const {
  const Outcome outcome = run(command, input);
  EXPECT_EQ(outcome.status, 1) << "$ " << command << "\n" << outcome;
  return outcome.err;
}

void CliTest::import_project(const Files& files) const {
  constexpr std::time_t long_ago = 1'000'000'000;  // 2001-09-09 01:46:40 UTC
  const std::string sources = scratch() + "/sources";
  make_directories(sources);
  for (const auto& [name, bytes] : files) {
    const std::string path = concat(sources, "/", name);
    // Files that begin with `#!` are imported as executable.
    write(path, bytes, bytes.starts_with("#!") ? 0755 : 0644);
    set_file_time(path, long_ago);
  }
  ok("zeb init && cd $SCRATCH/sources && zeb -Q import -d -m imported proj vendor start");
  deep_remove_dir(sources);
}

void CliTest::start_project(const Files& files) const {
  import_project(files);
  ok("zeb -Q checkout proj");
  // Each command has a shell of its own, so a `cd` inside one would not last; this moves the test
  // itself.
  cd("proj");
}

}  // namespace zeb
