// The way in, and every way out but a signal.

#include <algorithm>
#include <cstdlib>
#include <new>

#include "base/messages.h"
#include "base/output.h"
#include "cli/startup.h"
#include "platform/clock.h"
#include "platform/process.h"

namespace zeb {
namespace {

struct AllocationFailure : std::bad_alloc {
  explicit AllocationFailure(std::size_t size) : size(size) {}
  std::size_t size;
};

/// Unwinding has freed what the command held, so there is usually room for a whole message.
void report_lack_of_memory(std::size_t size) {
  try {
    fatal("out of memory; can not allocate %lu bytes", static_cast<unsigned long>(size));
  } catch (const FatalError&) {
    return;
  } catch (const std::bad_alloc&) {
    zeb_outerr("out of memory\n");
  }
}

bool succeeds(const Arguments& words) {
  try {
    return run_command_line(words) == 0;
  } catch (const FatalError&) {
    return false;
  } catch (const AllocationFailure& failure) {
    report_lack_of_memory(failure.size);
  } catch (const std::bad_alloc&) {
    zeb_outerr("out of memory\n");
  } catch (const std::exception& fault) {
    error("internal error: %s", fault.what());
  }
  return false;
}

}  // namespace
}  // namespace zeb

#ifndef __SANITIZE_ADDRESS__  // The sanitizer needs its own allocator.
/// As the standard one, but a failure tells how much was asked for.
void* operator new(std::size_t size) {
  if (void* block = std::malloc(std::max<std::size_t>(size, 1))) return block;
  throw zeb::AllocationFailure(size);
}

[[gnu::noinline]] void operator delete(void* block) noexcept { std::free(block); }
void operator delete(void* block, std::size_t /*size*/) noexcept { operator delete(block); }
#endif

int main(int argc, char** argv) {
  zeb::guard_against_parent();
  const bool succeeded = zeb::succeeds({argv, argv + argc});
  const int output_failure = zeb::output_failure();
  if (output_failure != 0) zeb::error(output_failure, "cannot write to standard output");
  zeb::outwait_recorded_stamps();
  return succeeded && output_failure == 0 ? EXIT_SUCCESS : EXIT_FAILURE;
}
