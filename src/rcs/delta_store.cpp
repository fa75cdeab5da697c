/*
 * Parses delta texts from front to back as they are asked for, and keeps each one it has passed.
 * `find` and `all` advance the same position through `read_next`, so no text is parsed twice. The
 * functions for logs and texts put edits in memory ahead of what is stored, while
 * `check_delta_texts` reads to the end and matches the file against the revision list.
 */
#include "rcs/delta_store.h"

#include <unordered_set>

#include "base/messages.h"

namespace zeb {

const deltatext* DeltaStore::find(std::string_view version) {
  if (const auto known = by_version_.find(version); known != by_version_.end()) {
    return known->second;
  }
  while (read_next()) {
    // The pointer stays valid while more is read, because appending to a deque does not move its
    // elements.
    if (texts_.back().version == version) return &texts_.back();
  }
  return nullptr;
}

const std::deque<deltatext>& DeltaStore::all() {
  while (read_next()) {
  }
  return texts_;
}

bool DeltaStore::read_next() {
  rcsbuf in(image_, position_);
  const auto version = in.getrevnum();
  // The position is left unchanged at the end, so further calls stop here again.
  if (!version) return false;

  deltatext delta{.version = *version};
  bool has_log = false;
  while (const auto phrase = in.getkey()) {
    if (delta.first_key.empty()) delta.first_key = phrase->key;
    if (phrase->key == "text") {
      // A value that is not a string leaves the text absent, as does a file that ends before this
      // key. Callers treat both as damage.
      if (phrase->value.is_string) delta.text = phrase->value;
      break;
    }
    // Only the first log counts, and a repeated one is kept among the other phrases.
    if (phrase->key == "log" && !std::exchange(has_log, true)) {
      delta.log = phrase->value;
    } else {
      delta.other.push_back(*phrase);
    }
  }
  position_ = delta.end = in.position();
  // `emplace` does not overwrite, so of two texts with the same number the first stays the one
  // that is found.
  by_version_.emplace(*version, &texts_.emplace_back(std::move(delta)));
  return true;
}

const deltatext& RCS_getdeltatext(rcsnode& rcs, const rcsvers& revision) {
  const deltatext* delta = rcs.store ? rcs.store->find(revision.version) : nullptr;
  if (!delta) fatal("unexpected EOF reading RCS file %s", rcs.path.c_str());
  if (!delta->text) fatal("%s does not appear to be a valid rcs file", rcs.path.c_str());
  return *delta;
}

void check_delta_texts(rcsnode& rcs) {
  if (!rcs.store) return;
  std::unordered_set<std::string_view> seen;
  for (const deltatext& delta : rcs.store->all()) {
    if (!rcs.versions.contains(delta.version) && !rcs.outdated.contains(delta.version)) {
      fatal("mismatch in rcs file %s between deltas and deltatexts", rcs.path.c_str());
    }
    // Only the first is ever read, and a rewrite would put it in the place of the other.
    if (!seen.insert(delta.version).second) {
      fatal("invalid rcs file %s: the text of revision %s is given twice", rcs.path.c_str(),
            std::string(delta.version).c_str());
    }
    if (!delta.text) {
      fatal("%s, delta %s: unexpected EOF", rcs.path.c_str(), std::string(delta.version).c_str());
    }
  }
  for (const auto& [number, revision] : rcs.versions) {
    // This is the opposite direction: each revision not made in memory must have a stored text,
    // and the lookup itself is fatal if not.
    if (!revision.unwritten) RCS_getdeltatext(rcs, revision);
  }
}

std::string delta_log(rcsnode& rcs, const rcsvers& revision) {
  if (!revision.new_log) return RCS_getdeltatext(rcs, revision).log.copy();
  // As it will read once it is stored.
  const std::string& log = *revision.new_log;
  return log.empty() || log.ends_with('\n') ? log : log + '\n';
}

Bytes delta_text(rcsnode& rcs, const rcsvers& revision) {
  // This is a view of the node's own string, so it lasts only until that text is replaced.
  if (revision.new_text) return Bytes(std::string_view(*revision.new_text));
  return RCS_getdeltatext(rcs, revision).text->bytes();
}

mode_t rcs_permissions(const rcsnode& rcs) {
  if (rcs.permissions) return *rcs.permissions;
  // Only the permission bits of the file's mode are kept. Without a stored file the result is
  // read-only for everyone.
  return rcs.store ? rcs.store->image().status().st_mode & 0777 : 0444;
}

}  // namespace zeb
