#include "client/scramble.h"

#include "base/messages.h"

namespace zeb {
namespace {

constexpr char method_marker = 'A';

constexpr char substitute(char c) {
  const int byte = static_cast<unsigned char>(c);
  if (byte < 32) return c;
  return static_cast<char>((byte < 128 ? 159 : 383) - byte);
}

}  // namespace

std::string scramble(std::string_view password) {
  std::string scrambled(1, method_marker);
  for (const char c : password) scrambled += substitute(c);
  return scrambled;
}

std::string descramble(std::string_view scrambled) {
  if (!scrambled.starts_with(method_marker)) fatal("descramble: unknown scrambling method");
  return scramble(scrambled.substr(1)).substr(1);
}

}  // namespace zeb
