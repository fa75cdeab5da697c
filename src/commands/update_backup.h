// The copy of a working file that stays beside it when an update changes what the user wrote.
#pragma once

#include <string>

namespace zeb {

/// Copies a file of the current directory to `.#file.version`, and returns that name.
/// An older backup of that name may be all that is left of an edit, so unless it is the same,
/// it stays with `.~1~`, `.~2~` or the like added to its name.
std::string back_up(const std::string& file, const std::string& version);

}  // namespace zeb
