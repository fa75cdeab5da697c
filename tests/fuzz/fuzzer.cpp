// libFuzzer's way in. The variable ZEB_FUZZ_TARGET names the target.
#include <algorithm>
#include <cstdint>

#include "fuzz/harness.h"
#include "platform/users.h"

namespace zeb {
namespace {

const FuzzTarget& chosen_target() {
  const std::string name = environment("ZEB_FUZZ_TARGET").value_or("");
  const auto target = std::ranges::find(fuzz_targets, name, &FuzzTarget::name);
  // The end iterator cannot be dereferenced, so fatal must not return here.
  if (target == fuzz_targets.end()) fatal("ZEB_FUZZ_TARGET names no target");
  return *target;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  // Both statics are set up on the first input and shared by later ones; the name is looked up
  // first, so a wrong one makes no scratch directory.
  static const FuzzTarget& target = chosen_target();
  static const Sandbox sandbox;
  sandbox.run(target, {reinterpret_cast<const char*>(bytes), size});
  return 0;
}

}  // namespace zeb
