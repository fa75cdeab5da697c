#include "rcs/image.h"

#include <algorithm>

#include "base/messages.h"

namespace zeb {
namespace {

constexpr std::size_t block_size = 8192;

/// Below this, a copy costs less than a mapping.
constexpr std::size_t mapped_size = 128 * std::size_t{1024};

}  // namespace

RcsImage::RcsImage(File file, std::string name) : file_(std::move(file)), name_(std::move(name)) {
  const auto status = file_.status();
  if (!status) fatal(errno, "cannot fstat %s", name_.c_str());
  status_ = *status;
}

bool RcsImage::load_more() {
  if (!file_) return false;
  const auto size = static_cast<std::size_t>(status_.st_size);
  if (loaded_.empty()) {
    loaded_ = read_into(first_block_, std::min(size, block_size));
  } else if (size >= mapped_size && mapping_.emplace(file_.descriptor(), size)) {
    loaded_ = mapping_->bytes();
  } else {
    loaded_ = read_into(copy_, size);
  }
  if (loaded_.size() == size && !file_.close()) error(errno, "cannot close %s", name_.c_str());
  return true;
}

std::string_view RcsImage::whole() {
  while (load_more()) {
  }
  return loaded_;
}

/// Fills `buffer` with the first `size` bytes, of which those loaded are not read again.
std::string_view RcsImage::read_into(std::string& buffer, std::size_t size) {
  buffer.reserve(size);
  buffer.assign(loaded_).resize(size);
  const auto missing = std::span(buffer).subspan(loaded_.size());
  const auto count = block_read(file_.descriptor(), missing);
  if (count != missing.size()) fatal(count ? 0 : errno, "cannot read %s", name_.c_str());
  return buffer;
}

}  // namespace zeb
