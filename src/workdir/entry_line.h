// One line of `ZEB/Entries`: `/name/version/stamp[+conflict]/options/[Ttag|Ddate]`, with a `D`
// before it for a subdirectory.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "workdir/entries.h"

namespace zeb {

/// Whether an entry can have this name: one that fits a line and stays within the directory.
bool is_entry_name(std::string_view name);

/// The entry on a line without its end; nothing for a malformed line.
std::optional<Entnode> fgetentent(std::string_view line);

/// The entry's line, with its end. An entry that would not be read back as one is fatal.
std::string fputentent(const Entnode& entry);

}  // namespace zeb
