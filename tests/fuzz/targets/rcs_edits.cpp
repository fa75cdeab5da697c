// A line of edits such as `tag,T,1.2`, a text to check in, and an RCS file. If the file can be
// rewritten with those edits, it reads back, and has lost nothing that it was not asked to drop.
#include <map>

#include "fuzz/harness.h"
#include "rcs/checkin.h"
#include "rcs/deltas.h"
#include "rcs/edits.h"
#include "rcs/lookup.h"
#include "rcs/writer.h"

namespace zeb {
namespace {

/// By revision.
using Texts = std::map<std::string, std::string>;

// A revision whose text cannot be rebuilt is left out, so the later check demands only those texts
// that could be read before the edits.
Texts readable_texts(rcsnode& rcs) {
  Texts texts;
  for (const auto& node : rcs.versions) {
    attempt([&] { texts.emplace(node.key, RCS_deltas(rcs, node.key)); });
  }
  return texts;
}

// An empty or missing field counts as not given: `lock,` passes no revision at all, not an empty
// one.
MaybeString take_value(std::string_view& edit) {
  const std::string_view value = take_until(edit, ",");
  return value.empty() ? std::nullopt : MaybeString(value);
}

void apply(rcsnode& rcs, std::string_view edit, std::string_view text, Texts& texts) {
  const std::string_view verb = take_until(edit, ",");
  const MaybeString first = take_value(edit);
  const MaybeString second = take_value(edit);
  if (verb == "tag") RCS_settag(rcs, c_str(first), second);
  if (verb == "untag") RCS_deltag(rcs, c_str(first));
  if (verb == "branch") RCS_setbranch(rcs, first);
  if (verb == "lock") RCS_lock(rcs, {.rev = first});
  if (verb == "unlock") RCS_unlock(rcs, {.rev = first});
  if (verb == "allow") RCS_addaccess(rcs, c_str(first));
  if (verb == "drop" && (first || second)) {
    // Whatever follows the second value makes the range exclusive: `drop,1.2,1.4` is inclusive,
    // `drop,1.2,1.4,x` is not.
    RCS_delete_revs(rcs, {.tag1 = first, .tag2 = second, .inclusive = edit.empty()});
    // Revisions that were dropped on request must be forgotten here, or the check would report
    // them as lost.
    std::erase_if(texts, [&](const auto& known) { return !find_revision(rcs, known.first); });
  }
  if (verb == "add") {
    // The second value is put before the shared text, so that several additions in one input can
    // differ in contents.
    const std::string contents = concat(c_str(second), text);
    const auto number = RCS_add_revision(rcs, {.contents = contents, .message = "m", .rev = first});
    if (number) texts[*number] = contents;
  }
}

// Compares the file on disk with the node in memory, which after rewriting must still give the
// same texts itself.
void check_read_back(rcsnode& written, const Texts& texts) {
  const RcsFile read = RCS_parsercsfile(written.path);
  assert(read);
  RCS_reparsercsfile(*read);
  assert(read->head == written.head);
  assert(read->versions.size() == written.versions.size());
  for (const auto& [number, revision] : written.versions) {
    const rcsvers* same = find_revision(*read, number);
    assert(same && same->date == revision.date && same->state == revision.state);
    assert(same->next == revision.next && same->branches == revision.branches);
  }
  for (const auto& [number, text] : texts) {
    assert(RCS_deltas(*read, number) == text);
    assert(RCS_deltas(written, number) == text);
  }
}

}  // namespace

void fuzz_rcs_edits(std::string_view input) {
  const Arguments edits = take_words(input);
  const std::string_view text = take_part(input);
  put_file("f,v", input);
  const RcsFile rcs = RCS_parsercsfile("f,v");
  if (!rcs) return;
  RCS_reparsercsfile(*rcs);
  Texts texts = readable_texts(*rcs);
  // A fatal error in an edit or in the rewriting is not caught here and ends the target, as a
  // refusal that needs no further check.
  for (const std::string& edit : edits) apply(*rcs, edit, text, texts);
  RCS_rewrite(*rcs);
  // Once the file has been rewritten, a fatal error is no longer a sound answer, so here it fails
  // the assertion.
  const bool reads_back = attempt([&] { check_read_back(*rcs, texts); });
  assert(reads_back);
}

}  // namespace zeb
