// A file's bytes in memory, read by the system as they are touched.
#pragma once

#include <cstddef>
#include <string_view>

namespace zeb {

/// Only for files that are replaced rather than changed in place. It outlives the descriptor.
///
/// False, with `errno` set, if the file cannot be mapped.
class Mapping {
 public:
  Mapping(int descriptor, std::size_t size);
  Mapping(const Mapping&) = delete;
  Mapping& operator=(const Mapping&) = delete;
  ~Mapping();

  explicit operator bool() const { return !bytes_.empty(); }
  std::string_view bytes() const { return bytes_; }

 private:
  std::string_view bytes_;
};

}  // namespace zeb
