// The text of a revision with its keywords expanded: in memory, in a file or on standard output.
//
// A check-out fails, after a message, if the head's text is missing. Other damage is fatal.
#pragma once

#include <string>

#include "platform/filesystem.h"
#include "rcs/bytes.h"
#include "rcs/rcsnode.h"

namespace zeb {

struct CheckoutRequest {
  /// A revision, or a branch for its tip. Otherwise the head, whatever the default branch.
  MaybeString rev = {};
  MaybeString tag = {};      ///< For the keyword Name.
  std::string options = {};  ///< `-k` and a mode, or empty for the file's own.
};

/// The text, with line feeds alone unless they were checked in otherwise.
MaybeString RCS_checkout(rcsnode& rcs, const CheckoutRequest& request);

/// The same without a copy where none is needed, and valid until the node is next changed.
std::optional<Bytes> RCS_checkout_bytes(rcsnode& rcs, const CheckoutRequest& request);

/// The same for exactly the bytes that were checked in, to make an edit script from or to.
/// Here any failure is fatal.
Bytes stored_text(rcsnode& rcs, const std::string& rev);

/// Creates `workfile`, or replaces it in one step. It gets the RCS file's permissions, as `xchmod`
/// would leave them for `access`. Does nothing under -n.
[[nodiscard]] bool RCS_checkout_to_file(rcsnode& rcs, const CheckoutRequest& request,
                                        const std::string& workfile, Access access);

[[nodiscard]] bool RCS_checkout_to_output(rcsnode& rcs, const CheckoutRequest& request);

/// Whether `file` differs from what a check-out would write.
bool RCS_cmp_file(rcsnode& rcs, const CheckoutRequest& request, const std::string& file);

/// Puts a new file in the place of a working file, in one step. Failure is fatal.
void replace_working_file(const std::string& path, std::string_view text, Mode mode,
                          mode_t permissions);

}  // namespace zeb
