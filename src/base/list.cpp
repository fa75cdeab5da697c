/*
 * Hashes a key with each byte folded first, so that alike keys collide.
 */
#include "base/list.h"

#include "base/strings.h"

namespace zeb {

std::size_t hashp(std::string_view key) {
  std::size_t hash = 0xcbf29ce484222325;  // FNV-1a
  for (const char c : key) hash = (hash ^ static_cast<unsigned char>(fold(c))) * 0x100000001b3;
  return hash;
}

}  // namespace zeb
