/*
 * Runs real child programs and checks their exit status, redirection, pipes and quoting, and how a
 * dry run treats them. The expected messages and trace lines are compared exactly. A last test
 * covers signal handlers, which must wait while a critical section is open.
 */
#include "platform/process.h"

#include <sys/wait.h>

#include <csignal>

#include "base/settings.h"
#include "platform/signals.h"
#include "support/scratch.h"

namespace zeb {
namespace {

using ChildPrograms = ScratchTest;

// The doubled space must not yield an empty argument. The script is added separately, so it stays
// one argument despite its spaces.
CommandLine shell(const char* script) { return run_setup("sh  -c").run_arg(script); }

TEST_F(ChildPrograms, ReportHowTheyEnded) {
  EXPECT_EQ(capture([] {
              EXPECT_EQ(run_exec(shell("exit 3")), 3);
              // Death by a signal is reported as 2. Below, 127 stands for a program that could not
              // be executed, and -1 for one that was not started because its output could not be
              // opened.
              EXPECT_EQ(run_exec(shell("kill -TERM $$")), 2);
              EXPECT_EQ(run_exec(run_setup("./none")), 127);
              EXPECT_EQ(run_exec(run_setup("true"), {.output = "no/such"}), -1);
              // The child interrupts its parent, this test program, which would end if it did not
              // ignore the signal.
              EXPECT_EQ(run_exec(shell("kill -INT $PPID"), {.ignore_interrupts = true}), 0);
            }).err,
            "zeb: cannot exec ./none: No such file or directory\n"
            "zeb: cannot open no/such for writing (prog true): No such file or directory\n");
}

TEST_F(ChildPrograms, HaveTheirStreamsRedirected) {
  write("in", "input\n");
  write("out", "kept\n");
  run_exec(shell("cat; echo message >&2"),
           {.input = "in", .output = "out", .append_output = true, .merge_errors = true});
  EXPECT_EQ(read("out"), "kept\ninput\nmessage\n");
}

TEST_F(ChildPrograms, RunInADryRunOnlyIfTheyMust) {
  settings().noexec = settings().trace = true;
  EXPECT_EQ(capture([] {
              // Skipped in a dry run, and so reported as a success. With `always` the program does
              // run, and its real status comes back.
              EXPECT_EQ(run_exec(shell("exit 3")), 0);
              EXPECT_EQ(run_exec(run_setup("false"), {.always = true}), 1);
              EXPECT_FALSE(run_popen("cat", PipeDirection::to_child));
            }).err,
            "-> system('sh' '-c' 'exit 3')\n-> system('false')\n-> run_popen(cat,w)\n");
}

TEST_F(ChildPrograms, NeedNotReadTheirInput) {
  auto filter = run_popen("exit 4", PipeDirection::to_child);
  // Far more than a pipe usually holds, for a child that reads nothing. The broken pipe must
  // neither kill the test nor hide the exit status.
  filter->write(std::string(1'000'000, 'x'));
  EXPECT_EQ(filter->close(), 4);
}

TEST_F(ChildPrograms, GetAQuotedWordWhole) {
  const std::string word = "it's $(a) `b` \"c\"; d";
  EXPECT_EQ(run_popen("printf %s " + shell_quote(word), PipeDirection::from_child)->read_all(),
            word);
}

TEST_F(ChildPrograms, CanBeChainedAsFilters) {
  PipedChild first = piped_child(run_setup("tr a b"));
  PipedChild second = filter_stream_through_program(std::move(first.from_child),
                                                    PipeDirection::from_child, run_setup("tr b c"));
  // The two programs turn `a` into `b` and then into `c`. In the wrong order the result would be
  // `b`.
  block_write(first.to_child.number(), "a");
  // The first filter ends only when its input does, so without this the reading below would wait
  // for ever.
  first.to_child.close();
  EXPECT_EQ(File(std::move(second.from_child), Mode::binary).read_all(), "c");
  ::waitpid(first.pid, nullptr, 0);
  ::waitpid(second.pid, nullptr, 0);
}

TEST(Signals, RunEachHandlerOnceNewestFirstAfterTheOutermostSection) {
  static volatile std::sig_atomic_t order = 0;
  const SignalHandler older = [](int) { order = order * 10 + 1; };
  const SignalHandler newer = [](int) { order = order * 10 + 2; };
  // Registering `older` again neither adds a second call nor makes it the newest: `newer` gives 2,
  // then `older` gives 2 * 10 + 1 = 21.
  for (const SignalHandler handler : {older, newer, older}) SIG_register(SIGUSR1, handler);
  {
    const CriticalSection outer;
    { const CriticalSection inner; }
    // The inner section has already ended, but the outer one still holds the signal back.
    std::raise(SIGUSR1);
    EXPECT_EQ(order, 0);
  }
  EXPECT_EQ(order, 21);
  for (const SignalHandler handler : {older, newer}) SIG_deregister(SIGUSR1, handler);
  // `signal` returns the previous handling, which shows that removing the last handler restored
  // the default.
  EXPECT_EQ(std::signal(SIGUSR1, SIG_DFL), SIG_DFL);
}

}  // namespace
}  // namespace zeb
