// The copy of a working file that stays beside it when an update changes what the user wrote.
#pragma once

#include <string>

namespace zeb {

/// Copies a file of the current directory to `.#file.version`, and returns that name. What is
/// then written in the file's place gets a later stamp than the copy, which thus never passes for
/// it when it is moved back.
std::string back_up(const std::string& file, const std::string& version);

/// The same for a file that is replaced rather than merged into. An older backup of that name may
/// be all that is left of an edit, so if it differs it stays, with `.~1~` or the like added.
std::string back_up_for_replacement(const std::string& file, const std::string& version);

}  // namespace zeb
