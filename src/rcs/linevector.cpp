#include "rcs/linevector.h"

#include <algorithm>
#include <cassert>
#include <iterator>
#include <numeric>

namespace zeb {
namespace {

constexpr std::size_t block_lines = 512;

template <typename Vector>
auto nth(Vector& vector, std::size_t index) {
  return vector.begin() + static_cast<std::ptrdiff_t>(index);
}

}  // namespace

std::size_t linevector::seek(std::size_t position) {
  assert(position <= size_);
  while (position < current_start_) current_start_ -= blocks_[--current_].size();
  while (position > current_start_ + blocks_[current_].size()) {
    current_start_ += blocks_[current_++].size();
  }
  return position - current_start_;
}

void linevector::insert(std::size_t position, Line first, std::size_t count) {
  const std::size_t offset = seek(position);
  Block& block = blocks_[current_];
  block.insert(nth(block, offset), count, first);
  std::iota(nth(block, offset), nth(block, offset + count), first);
  size_ += count;
  if (block.size() > 2 * block_lines) split_current();
}

void linevector::split_current() {
  const Block large = std::move(blocks_[current_]);
  std::vector<Block> pieces;
  for (std::size_t start = 0; start < large.size(); start += block_lines) {
    pieces.emplace_back(nth(large, start), nth(large, std::min(start + block_lines, large.size())));
  }
  blocks_.insert(blocks_.erase(nth(blocks_, current_)), std::make_move_iterator(pieces.begin()),
                 std::make_move_iterator(pieces.end()));
}

std::vector<linevector::Line> linevector::erase(std::size_t position, std::size_t count) {
  assert(count <= size_ - position);
  std::vector<Line> removed;
  removed.reserve(count);
  std::size_t offset = seek(position);
  std::size_t end = current_;
  for (; removed.size() < count; ++end, offset = 0) {
    Block& block = blocks_[end];
    const std::size_t stop = std::min(block.size(), offset + count - removed.size());
    removed.insert(removed.end(), nth(block, offset), nth(block, stop));
    block.erase(nth(block, offset), nth(block, stop));
  }
  size_ -= count;
  // The current block stays even if it is empty, so there is always one.
  if (end > current_) {
    const auto last = nth(blocks_, end);
    const auto is_empty = [](const Block& block) { return block.empty(); };
    blocks_.erase(std::remove_if(nth(blocks_, current_ + 1), last, is_empty), last);
  }
  return removed;
}

}  // namespace zeb
