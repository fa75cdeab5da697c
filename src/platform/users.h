// Who runs the program, where, and in what environment.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>

#include "base/strings.h"

namespace zeb {

/// The value of an environment variable, if it is set.
MaybeString environment(const char* name);
/// For the child programs to come.
void set_environment(const char* name, const std::string& value);

/// The name of the calling user, as revisions, locks and history records give it.
const std::string& getcaller();

/// The name of a user, or "uid" and the number if there is none.
std::string user_name(uid_t user);

/// The users whom the group database lists for a group; nothing if there is no such group.
std::optional<Arguments> group_members(const std::string& name);

/// The caller's home directory: HOME, or else what the user database says.
MaybeString get_homedir();
MaybeString home_directory_of(const std::string& user);

/// Prompts on the terminal, or else on standard error, and reads a line without echo.
/// Nothing, with `errno` set, on failure.
MaybeString read_password(const char* prompt);

/// Overwrites a secret in memory.
void wipe(std::string& secret);

const std::string& hostname();

/// `host.pid`, which no other running process shares.
const std::string& process_name();

/// The editor for those who have named none.
const char* default_editor();

}  // namespace zeb
