// The working directory into which a part of a module is checked out, and the way there.
#pragma once

#include <string>

#include "commands/update.h"
#include "workdir/modules.h"

namespace zeb {

/// From the current directory.
std::string checkout_target(const ModulePart& part);

/// Makes the `target` a working directory of the part's repository, with the directories that lead
/// to it, and enters it. Returns false, after a message, if it cannot be used.
bool enter_target(const std::string& target, const ModulePart& part, const UpdateOptions& options);

/// Under -n, which makes no directory: whether `enter_target` could make or enter each directory
/// on the way to the `target`. Returns false, after the message that it would give, if not.
bool could_enter_target(const std::string& target, const ModulePart& part,
                        const UpdateOptions& options);

}  // namespace zeb
