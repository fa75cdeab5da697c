// The delta texts of an RCS file: where they lie, and what they say.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "rcs/bytes.h"
#include "rcs/image.h"
#include "rcs/rcsnode.h"
#include "rcs/tokenizer.h"

namespace zeb {

/// One revision's delta text, still in the file's spelling.
struct deltatext {
  std::string_view version = {};
  std::string_view first_key = {};  ///< In a sound file, `log`.
  RcsValue log = {};
  std::vector<Phrase> other = {};
  std::optional<RcsValue> text = {};  ///< Absent only if the file is damaged here.
  std::size_t end = 0;                ///< The offset just behind the text.
};

/// Finds delta texts, and goes no further into the file than it has been asked to.
class DeltaStore {
 public:
  DeltaStore(File file, std::string name) : image_(std::move(file), std::move(name)) {}

  RcsImage& image() { return image_; }

  /// The offset just behind the description. It must be set before any text is asked for.
  std::size_t start() const { return start_; }
  void set_start(std::size_t offset) { start_ = position_ = offset; }

  /// Null if the file ends first.
  const deltatext* find(std::string_view version);

  /// In file order.
  const std::deque<deltatext>& all();

 private:
  bool read_next();

  RcsImage image_;
  std::size_t start_ = 0;
  std::size_t position_ = 0;
  std::deque<deltatext> texts_;
  std::unordered_map<std::string_view, const deltatext*> by_version_;
};

/// The stored delta text of a revision. It is fatal if the file lacks it, or part of it.
const deltatext& RCS_getdeltatext(rcsnode& rcs, const rcsvers& revision);

/// Fatal unless the stored delta texts are whole and are those of the file's revisions.
void check_delta_texts(rcsnode& rcs);

/// A revision's log, and its whole text or edit script, with the edits in memory.
std::string delta_log(rcsnode& rcs, const rcsvers& revision);
Bytes delta_text(rcsnode& rcs, const rcsvers& revision);

/// The file's permissions, as far as the node knows.
mode_t rcs_permissions(const rcsnode& rcs);

}  // namespace zeb
