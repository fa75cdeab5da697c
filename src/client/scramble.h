// The form in which passwords are stored and sent.
//
// This is not encryption. It hides a password from a glance, and anyone can undo it.
//
// A scrambled password is the letter `A`, then each byte as this table changes it. The table is
// its own inverse, and a server must share it:
//
//   0 to 31      stay as they are
//   32 to 127    become 159 minus the byte, so that no printable character becomes a line end
//                or a blank
//   128 to 255   become 383 minus the byte
#pragma once

#include <string>
#include <string_view>

namespace zeb {

std::string scramble(std::string_view password);

/// A text that was scrambled in another way is fatal.
std::string descramble(std::string_view scrambled);

}  // namespace zeb
