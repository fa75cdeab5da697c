// Applying a server's patch with the `patch` program.
#pragma once

#include <string>
#include <string_view>

#include "base/strings.h"

namespace zeb {

/// The text of the file `name` with the patch applied; nothing, after a message, if it does not
/// fit. The program works on a copy in a directory of its own, where its backup, its rejects and
/// any other file that a patch may name can do no harm.
MaybeString run_patch_program(const std::string& name, std::string_view text,
                              std::string_view patch);

}  // namespace zeb
