// Rebuilding revisions from edit scripts. A damaged file or a malformed script is fatal.
#pragma once

#include <string>
#include <string_view>

#include "base/sink.h"
#include "rcs/rcsnode.h"

namespace zeb {

/// The text with an edit script applied; nothing, after a message that calls it `name`, if the
/// script does not fit.
MaybeString rcs_change_text(const std::string& name, std::string_view text,
                            std::string_view script);

/// Exactly the bytes that were checked in as the revision `version`.
std::string RCS_deltas(rcsnode& rcs, const std::string& version);

/// The same for a text to which an edit script is going to refer. It is fatal if the scripts that
/// lead to it count its lines otherwise than a comparison would.
std::string text_to_build_on(rcsnode& rcs, const std::string& version);

/// Lists each line of that revision behind the revision that introduced it, its author and date.
void RCS_annotate(rcsnode& rcs, const std::string& version, Sink& out);

}  // namespace zeb
