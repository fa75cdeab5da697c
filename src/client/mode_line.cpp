/*
 * Turns permission bits into text and back, using the same two tables both ways: a single
 * permission is the overlap of a user's mask and a right's mask.
 */
#include "client/mode_line.h"

#include <array>
#include <optional>

#include "base/strings.h"
#include "platform/filesystem.h"

namespace zeb {
namespace {

/// A letter, and all the bits that it stands for.
struct Bits {
  char letter;
  mode_t mask;
};

constexpr std::array<Bits, 3> users = {{{'u', 0700}, {'g', 0070}, {'o', 0007}}};
constexpr std::array<Bits, 3> rights = {{{'r', 0444}, {'w', 0222}, {'x', 0111}}};

mode_t mask_of(const std::array<Bits, 3>& table, std::string_view letters) {
  mode_t all = 0;
  for (const auto& [letter, mask] : table) {
    if (letters.find(letter) != std::string_view::npos) all |= mask;
  }
  return all;
}

}  // namespace

std::string mode_to_string(mode_t permissions) {
  std::string line;
  for (const Bits& user : users) {
    // A user without rights is still written, so 0640 gives `u=rw,g=r,o=`.
    line += concat(line.empty() ? "" : ",", user.letter, "=");
    for (const Bits& right : rights) {
      if (permissions & user.mask & right.mask) line += right.letter;
    }
  }
  return line;
}

mode_t mode_from_string(std::string_view line) {
  std::optional<mode_t> permissions;
  for (const std::string_view part : split(line, ',')) {
    const mode_t user = part.find('=') == 1 ? mask_of(users, part.substr(0, 1)) : 0;
    // Even `u=` sets a value, 0, and so escapes the 0444 default. For `u=rw` this adds 0700 &
    // 0666, which is 0600; unknown users are skipped.
    if (user != 0) permissions = permissions.value_or(0) | (user & mask_of(rights, part.substr(2)));
  }
  return permissions.value_or(0444) & ~user_umask();
}

}  // namespace zeb
