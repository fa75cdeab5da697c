// The copy of a working file that stays beside it when an update changes what the user wrote.
#pragma once

#include <string>

namespace zeb {

/// What becomes of a backup that has the name already. After a merge the working file still holds
/// the edits of its backup, but a file that was replaced outright has them nowhere else.
enum class OlderBackup { replaced, kept };

/// Copies a file of the current directory to `.#file.version`, and returns that name.
/// An older backup that is kept gets `.~1~`, `.~2~` or the like at the end of its name.
std::string back_up(const std::string& file, const std::string& version, OlderBackup older);

}  // namespace zeb
