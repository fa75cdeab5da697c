// Applying a server's patch with the `patch` program.
#pragma once

#include <string>
#include <string_view>

#include "base/strings.h"

namespace zeb {

/// The text of the file `name` with the patch applied; nothing, after a message, if it does not
/// fit, or is anything but a context or unified patch for one file. The program works on a copy in
/// a directory of its own, where its backup and its rejects can do no harm.
MaybeString run_patch_program(const std::string& name, std::string_view text,
                              std::string_view patch);

}  // namespace zeb
