// Rebuilding the plain administrative files, which zeb reads, from their RCS files.
#pragma once

#include <string>

namespace zeb {

/// Checks out those of `filelist` and those that `checkoutlist` names, each in one step and with
/// its previous copy kept as `.#name`. One that cannot be checked out stays as it is, after a
/// message, and the others are still rebuilt: nothing here stops the commit that asked for it.
/// Nothing happens under -n.
void mkmodules(const std::string& directory);

}  // namespace zeb
