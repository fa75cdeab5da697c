#include "rcs/image.h"

#include <algorithm>

#include "base/messages.h"

namespace zeb {
namespace {

constexpr std::size_t block_size = 4096;

/// Below this, a copy costs less than a mapping.
constexpr std::size_t mapped_size = 128 * std::size_t{1024};

}  // namespace

const struct stat& RcsImage::status() {
  if (!status_) status_ = file_.status();
  if (!status_) fatal(errno, "cannot fstat %s", name_.c_str());
  return *status_;
}

bool RcsImage::load_more() {
  if (!file_) return false;
  if (loaded_.empty()) {
    load_first_block();
  } else {
    load_rest();
  }
  return true;
}

std::string_view RcsImage::whole() {
  while (load_more()) {
  }
  return loaded_;
}

/// Without a look at the file's size: for most files of a walk, this is all that is ever needed.
void RcsImage::load_first_block() {
  first_block_.resize(block_size);
  const auto count = read_some(file_.descriptor(), first_block_);
  if (!count) fatal(errno, "cannot read %s", name_.c_str());
  loaded_ = std::string_view(first_block_).substr(0, *count);
  if (loaded_.empty()) load_rest();
}

void RcsImage::load_rest() {
  const auto size = static_cast<std::size_t>(status().st_size);
  if (size >= mapped_size && mapping_.emplace(file_.descriptor(), size)) {
    loaded_ = mapping_->bytes();
  } else if (size > loaded_.size()) {
    copy_.reserve(size);
    copy_.assign(loaded_).resize(size);
    const auto missing = std::span(copy_).subspan(loaded_.size());
    const auto count = block_read(file_.descriptor(), missing);
    if (count != missing.size()) fatal(count ? 0 : errno, "cannot read %s", name_.c_str());
    loaded_ = copy_;
  }
  if (!file_.close()) error(errno, "cannot close %s", name_.c_str());
}

}  // namespace zeb
