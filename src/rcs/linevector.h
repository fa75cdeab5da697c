// A text under repeated editing.
#pragma once

#include <cstddef>
#include <vector>

namespace zeb {

/// A sequence of lines, each known by its number in some pool. It is kept in blocks, so that an
/// edit moves a block's worth of them however long the text is.
class linevector {
 public:
  using Line = std::size_t;

  std::size_t size() const { return size_; }

  /// Inserts the lines `first`, `first + 1` and so on before `position`, which is within range.
  void insert(std::size_t position, Line first, std::size_t count);

  /// Removes lines, which must be there, and returns them.
  std::vector<Line> erase(std::size_t position, std::size_t count);

  template <typename Visit>
  void for_each(Visit visit) const {
    for (const Block& block : blocks_) {
      for (const Line line : block) visit(line);
    }
  }

 private:
  using Block = std::vector<Line>;

  /// Moves to a block that holds `position` or ends there, and returns the offset within it.
  std::size_t seek(std::size_t position);
  void split_current();

  std::vector<Block> blocks_ = {Block{}};
  std::size_t size_ = 0;
  // Edits come in order, so each search starts at the block of the last.
  std::size_t current_ = 0;
  std::size_t current_start_ = 0;
};

}  // namespace zeb
