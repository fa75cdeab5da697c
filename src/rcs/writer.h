// Writing a parsed RCS file back.
#pragma once

#include <string>
#include <string_view>

#include "base/sink.h"
#include "rcs/rcsnode.h"

namespace zeb {

/// Writes the whole file to `rcs.path`, and waits for the disk. Readers see the old contents or
/// the new, never a mixture, and the node then describes the new. Does nothing under -n.
///
/// Failure is fatal and leaves the file as it was. That includes a value that the format cannot
/// hold, a damaged file, and finding another file at the path than the one that was read.
void RCS_rewrite(rcsnode& rcs);

/// The file under whose name new contents are written: `dir/,name,` for `dir/name,v`.
std::string rcs_lockfilename(std::string_view path);

/// Writes the bytes with each `@` doubled.
void expand_at_signs(std::string_view bytes, Sink& out);

/// Writes `opening`, then the text between at signs with each of its own doubled, then `;` and a
/// line feed: an administrative phrase such as `comment`.
void put_phrase(std::string_view opening, std::string_view text, Sink& out);

}  // namespace zeb
