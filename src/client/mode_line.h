// Permissions as they travel: `u=rw,g=r,o=r` for 0644.
#pragma once

#include <sys/types.h>

#include <string>
#include <string_view>

namespace zeb {

std::string mode_to_string(mode_t permissions);

/// The read, write and execute bits of the line, less the user's umask. A line that names nobody
/// gives a read-only file.
mode_t mode_from_string(std::string_view line);

}  // namespace zeb
