// Runs each target on its seeds, and on the inputs that once showed a fault.
#include <gtest/gtest.h>
#include <unistd.h>

#include <iostream>

#include "fuzz/confinement.h"
#include "fuzz/harness.h"
#include "platform/filesystem.h"
#include "platform/process.h"

namespace zeb {

void PrintTo(const FuzzTarget& target, std::ostream* stream) { *stream << target.name; }

namespace {

class FuzzReplay : public ::testing::TestWithParam<FuzzTarget> {};

// An empty folder fails the test, so a target cannot pass by having run nothing.
TEST_P(FuzzReplay, SurvivesTheKeptInputs) {
  const std::string folder = concat(INPUTS_DIR, "/", GetParam().name, "/");
  const auto inputs = list_directory(folder).entries;
  ASSERT_FALSE(inputs.empty());
  const Sandbox sandbox;
  for (const DirectoryEntry& input : inputs) {
    std::cout << "\nInput: " << input.name << std::endl;  // A fault aborts the program.
    sandbox.run(GetParam(), get_file(folder + input.name, input.name, Mode::binary));
  }
}

INSTANTIATE_TEST_SUITE_P(Targets, FuzzReplay, ::testing::ValuesIn(fuzz_targets));

// Runs as a target, so under the sandbox's confinement. The file it asks for does exist there, so
// a failure to open it comes from the confinement and not from a wrong path.
void try_to_escape(std::string_view /*input*/) {
  EXPECT_EQ(run_exec({{"true"}}), -1);
  EXPECT_FALSE(File::open("../outside/file", Mode::binary));
}

TEST(FuzzConfinement, StopsWhatWouldReachTheRestOfTheMachine) {
  const Sandbox sandbox;
  sandbox.run({"escape", try_to_escape}, "");

  const std::string directory = real_path(::testing::TempDir()).value();
  // The process number keeps test programs that run at the same time from sharing this path.
  const std::string path = concat(directory, "/zeb-escape-", std::to_string(::getpid()));
  const auto write_outside = [&] {
    const Confinement confinement(directory + "/elsewhere");
    put_file(path, "");
  };
  // A death test runs its statement in a child process. The confinement therefore binds only that
  // child, and the next line can still look at the path from outside it.
  EXPECT_DEATH(write_outside(), "out of bounds");
  EXPECT_FALSE(isfile(path));
}

}  // namespace
}  // namespace zeb
