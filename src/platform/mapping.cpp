#include "platform/mapping.h"

#include <sys/mman.h>

namespace zeb {

Mapping::Mapping(int descriptor, std::size_t size) {
  const auto* start =
      static_cast<const char*>(::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, descriptor, 0));
  if (start != MAP_FAILED) bytes_ = {start, size};
}

Mapping::~Mapping() {
  if (*this) ::munmap(const_cast<char*>(bytes_.data()), bytes_.size());
}

}  // namespace zeb
