#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <new>

#include "base/messages.h"
#include "base/output.h"
#include "cli/startup.h"
#include "platform/clock.h"

namespace zeb {
namespace {

/// The next file opened would take the place of a standard stream that our parent closed, and
/// messages would be written into it. A stand-in that refuses all writing prevents that.
void guard_standard_streams() {
  for (const int stream : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
    if (::fcntl(stream, F_GETFD) < 0) ::open("/dev/null", O_RDONLY);
  }
}

bool succeeds(const Arguments& words) {
  try {
    return run_command_line(words) == 0;
  } catch (const FatalError&) {
    return false;
  } catch (const std::bad_alloc&) {
    zeb_outerr("out of memory\n");
  } catch (const std::exception& fault) {
    error("internal error: %s", fault.what());
  }
  return false;
}

}  // namespace
}  // namespace zeb

int main(int argc, char** argv) {
  zeb::guard_standard_streams();
  const bool succeeded = zeb::succeeds({argv, argv + argc});
  const int output_failure = zeb::output_failure();
  if (output_failure != 0) zeb::error(output_failure, "cannot write to standard output");
  zeb::outwait_recorded_stamps();
  return succeeded && output_failure == 0 ? EXIT_SUCCESS : EXIT_FAILURE;
}
