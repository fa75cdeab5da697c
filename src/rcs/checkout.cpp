/*
 * Produces the text of a revision and delivers it in memory, to a file, to standard output or into
 * a comparison. Those routes meet in `expanded_text`, which settles the revision number, takes the
 * head's text or rebuilds another from it, and then expands keywords. `stored_text` leaves
 * expansion out, because edit scripts have to match the stored bytes. Writing to a file first
 * tries to create it and falls back to a replacement if the name is taken.
 */
#include "rcs/checkout.h"

#include <algorithm>

#include "base/messages.h"
#include "base/output.h"
#include "base/settings.h"
#include "platform/signals.h"
#include "platform/transient.h"
#include "rcs/delta_store.h"
#include "rcs/deltas.h"
#include "rcs/keywords.h"
#include "rcs/lookup.h"

namespace zeb {
namespace {

void trace_checkout(const rcsnode& rcs, const CheckoutRequest& request, const char* destination) {
  trace("-> checkout (%s, %s, %s, %s)\n", rcs.path.c_str(), c_str(request.rev),
        request.options.c_str(), destination);
}

std::string wanted_revision(rcsnode& rcs, const MaybeString& rev) {
  if (!rev) {
    if (!rcs.head) fatal("unexpected EOF reading %s", rcs.path.c_str());
    return *rcs.head;
  }
  // A plain revision number passes through without a lookup. Only a branch is resolved here, to
  // its tip.
  if (!is_branch_number(*rev)) return *rev;
  const MaybeString tip = RCS_getbranch(rcs, *rev);
  if (!tip) fatal("internal error: bad branch tag in checkout");
  return *tip;
}

std::optional<Bytes> head_text(rcsnode& rcs) {
  const rcsvers& head = linked_revision(rcs, *rcs.head);
  // A text held in memory wins and the store is not asked. Otherwise an entry without a text is
  // told apart from a missing entry, since only the former returns nothing and lets the caller
  // carry on. `delta_text` alone would make both fatal.
  if (!head.new_text) {
    const deltatext* delta = rcs.store->find(head.version);
    if (!delta) fatal("unexpected EOF reading %s", rcs.path.c_str());
    if (!delta->text) {
      error("internal error: cannot find head text");
      error("%s does not appear to be a valid rcs file", rcs.path.c_str());
      return std::nullopt;
    }
  }
  return delta_text(rcs, head);
}

/// True of every file that has only been imported, so it pays not to take those apart.
bool repeats_head(rcsnode& rcs, const std::string& version) {
  const rcsvers* head = rcs.head ? find_revision(rcs, *rcs.head) : nullptr;
  return head && std::ranges::count(head->branches, version) > 0 &&
         delta_text(rcs, linked_revision(rcs, version)).view().empty();
}

std::optional<Bytes> expanded_text(rcsnode& rcs, const CheckoutRequest& request) {
  RCS_reparsercsfile(rcs);
  const std::string version = wanted_revision(rcs, request.rev);
  const bool is_head = version == rcs.head || repeats_head(rcs, version);
  std::optional<Bytes> text = is_head ? head_text(rcs) : Bytes(RCS_deltas(rcs, version));
  if (!text) return std::nullopt;

  // The keyword values come from the revision asked for, even where its text was borrowed from the
  // head.
  const rcsvers& revision = linked_revision(rcs, version);
  const std::string log = delta_log(rcs, revision);
  const KeywordValues values{.revision = revision,
                             .tag = c_str(request.tag),
                             .log = log,
                             .mode = keyword_mode(rcs, request.options)};
  if (auto expanded = expand_keywords(rcs, values, text->view())) {
    return Bytes(std::move(*expanded));
  }
  // Without an expansion result the text is handed on as it is, which spares a copy.
  return text;
}

/// The short way, without a rename. False if something has that name already.
bool write_new_file(const std::string& path, std::string_view text, Mode mode, mode_t permissions) {
  const CriticalSection section;
  // With the umask at zero the new file gets exactly the given permissions.
  const ScopedUmask exact(0);
  File file = File::create_new(path, mode, permissions);
  // A taken name is no failure: the caller then replaces the file instead.
  if (!file && errno == EEXIST) return false;
  if (!file) fatal(errno, "cannot open %s", path.c_str());
  // The path counts as a leftover until the close has succeeded, since a write error may show only
  // then.
  Leftover leftover = Leftover::file(path);
  file.write(text);
  if (!file.close()) fatal(errno, "cannot write %s", path.c_str());
  leftover.keep();
  return true;
}

}  // namespace

std::optional<Bytes> RCS_checkout_bytes(rcsnode& rcs, const CheckoutRequest& request) {
  trace_checkout(rcs, request, "(function)");
  return expanded_text(rcs, request);
}

MaybeString RCS_checkout(rcsnode& rcs, const CheckoutRequest& request) {
  auto text = RCS_checkout_bytes(rcs, request);
  if (!text) return std::nullopt;
  return std::move(*text).take();
}

Bytes stored_text(rcsnode& rcs, const std::string& rev) {
  // These options serve the trace alone, as nothing is expanded here.
  const char* options = working_file_mode(rcs) == Mode::binary ? "-kb" : "-ko";
  trace_checkout(rcs, {.rev = rev, .options = options}, "(function)");
  RCS_reparsercsfile(rcs);
  // `text_to_build_on` is stricter than `RCS_deltas`: it rejects a text in which a line without a
  // line feed has another behind it. Such a pair counts as two lines while rebuilding but reads as
  // one, so the line numbers of a script made from it would be off.
  auto text = rev == rcs.head ? head_text(rcs) : Bytes(text_to_build_on(rcs, rev));
  if (!text) fatal("could not check out revision %s of `%s'", rev.c_str(), rcs.path.c_str());
  return std::move(*text);
}

bool RCS_checkout_to_file(rcsnode& rcs, const CheckoutRequest& request, const std::string& workfile,
                          Access access) {
  trace_checkout(rcs, request, workfile.c_str());
  // This reports success before the revision is looked up, so a bad number goes unnoticed under
  // -n.
  if (settings().noexec) return true;
  const auto text = expanded_text(rcs, request);
  if (!text) return false;

  const Mode mode = working_file_mode(rcs, request.options);
  // The RCS file's permissions are cut to read-only first, so that write permission depends on
  // `access` alone.
  const mode_t permissions =
      with_access(with_access(rcs_permissions(rcs), Access::read_only), access);
  if (!write_new_file(workfile, text->view(), mode, permissions)) {
    replace_working_file(workfile, text->view(), mode, permissions);
  }
  return true;
}

bool RCS_checkout_to_output(rcsnode& rcs, const CheckoutRequest& request) {
  trace_checkout(rcs, request, "(stdout)");
  const auto text = expanded_text(rcs, request);
  if (text) zeb_output_binary(text->view());
  return text.has_value();
}

bool RCS_cmp_file(rcsnode& rcs, const CheckoutRequest& request, const std::string& file) {
  File opened = File::open(file, working_file_mode(rcs, request.options));
  if (!opened) fatal(errno, "cannot open file %s for comparing", file.c_str());
  const auto text = RCS_checkout_bytes(rcs, request);
  // A text that cannot be produced counts as a difference.
  if (!text) return true;
  const std::optional<bool> same = opened.holds(text->view());
  // No answer means that reading failed, which is neither equal nor different.
  if (!same) fatal(errno, "cannot read file %s for comparing", file.c_str());
  return !*same;
}

void replace_working_file(const std::string& path, std::string_view text, Mode mode,
                          mode_t permissions) {
  Replacement file(path, {.mode = mode, .permissions = permissions});
  if (!file) fatal(errno, "cannot open %s", path.c_str());
  file.write(text);
  // The new file takes the old one's place only after it has been finished without error.
  if (!file.finish()) fatal(errno, "cannot write %s", path.c_str());
  file.commit();
}

}  // namespace zeb
