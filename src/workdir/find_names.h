// Listing the files and subdirectories that belong to the current directory.
#pragma once

#include <string>
#include <vector>

#include "workdir/entries.h"
#include "workdir/walker.h"

namespace zeb {

/// The files of the `entries` (if any) and of the `repository`, as `which` asks; sorted.
std::vector<std::string> Find_Names(const std::string& repository, const Sources& which,
                                    const Entries* entries);

/// The same for subdirectories. Working directories that have to be searched for on disk are
/// recorded in the entries, which are opened for the purpose if none are given.
std::vector<std::string> Find_Directories(const std::string& repository, const Sources& which,
                                          Entries* entries);

}  // namespace zeb
