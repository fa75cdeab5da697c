// The fixture for tests that use the built program as a user would.
#pragma once

#include <map>
#include <optional>
#include <string>

#include "support/scratch.h"

namespace zeb {

/// Commands are lines for the shell, which finds `zeb` on its path and knows `$ZEBROOT` and
/// `$SCRATCH`. They run in the test's current directory.
class CliTest : public ScratchTest {
 protected:
  using Files = std::map<std::string, std::string>;

  CliTest();

  /// From here on, `zeb` is the program with the OS/2 conventions.
  void use_os2_conventions() { host_ = "os2"; }

  Outcome run(const std::string& command, std::string_view input = "") const;

  /// Runs a command that must succeed, and returns its standard output.
  std::string ok(const std::string& command, std::string_view input = "") const;

  /// Runs a command that must end with status 1, and returns its standard error.
  std::string fails(const std::string& command, std::string_view input = "") const;

  /// Why `strace` with these options cannot watch the program here, or nothing if it can. The
  /// sanitizers' leak checker does not run under a tracer.
  std::optional<std::string> why_untraceable(const std::string& options = "") const;

  /// Makes the repository and imports `files` as the module `proj` (vendor tag `vendor`, release
  /// tag `start`), dated long ago so that nothing has to wait for the clock.
  void import_project(const Files& files) const;

  /// The same, then checks the module out and enters `proj`.
  void start_project(const Files& files) const;

 private:
  std::string host_ = "posix";
};

}  // namespace zeb
