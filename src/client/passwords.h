// The password file: for each root a line with its text, a blank and the scrambled password.
//
// Only its owner can read it, and it is replaced in one step. Everything here is about the root
// in use.
#pragma once

#include <string>
#include <string_view>

namespace zeb {

/// The form in which a password is stored and sent, by the table in `docs/protocol.md`, which a
/// server must share. This is not encryption: it hides a password from a glance, no more.
std::string scramble(std::string_view password);
/// A text that was scrambled in another way is fatal.
std::string descramble(std::string_view scrambled);

/// Ends the program unless the root names a password server and a user. The `complaint` is for
/// a root with another method.
void require_pserver_root(const char* complaint);

/// ZEB_PASSFILE, or else `.zebpass` in the home directory.
std::string construct_zebpass_filename();

/// The scrambled password. It is fatal if there is none.
std::string get_zeb_password();

/// Puts this root's line in place, or adds it. A password that the file could not give back as it
/// was written is fatal, and nothing is written.
void store_password(const std::string& path, const std::string& scrambled);

/// Returns whether there was one.
bool forget_password(const std::string& path);

}  // namespace zeb
