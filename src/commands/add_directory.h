// Adding a directory, which unlike a file goes into the repository at once.
#pragma once

#include "workdir/walker.h"

namespace zeb {

/// Makes a subdirectory of the current directory a working directory, and its repository directory
/// too if that is new. False after a message.
bool add_directory(const file_context& directory);

}  // namespace zeb
