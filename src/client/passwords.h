// The password file: for each root a line with its text, a blank and the scrambled password.
//
// Only its owner can read it, and it is replaced in one step. Everything here is about the root
// in use.
#pragma once

#include <string>

namespace zeb {

/// Ends the program unless the root names a password server and a user. The `complaint` is for
/// a root with another method.
void require_pserver_root(const char* complaint);

/// ZEB_PASSFILE, or else `.zebpass` in the home directory.
std::string construct_zebpass_filename();

/// The scrambled password. It is fatal if there is none.
std::string get_zeb_password();

void store_password(const std::string& path, const std::string& scrambled);

/// Returns whether there was one.
bool forget_password(const std::string& path);

}  // namespace zeb
