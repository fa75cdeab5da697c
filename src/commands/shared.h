// Small things that several commands do alike.
#pragma once

#include <string>
#include <string_view>

#include "base/strings.h"
#include "platform/filesystem.h"
#include "workdir/modules.h"
#include "workdir/walker.h"

namespace zeb {

/// For -q or -Q after the command word, where they are a common mistake.
[[noreturn]] void refuse_quiet_option();

/// Like `announce`, but skips a directory that only the repository has.
std::function<DirectoryAction(const Subdirectory&)> announce_if_present(const char* activity);

/// Whether a `!` name has excluded the directory. Says so, unless quiet.
bool is_excluded(const Subdirectory& directory, const ExcludedDirectories& excluded);

/// Makes the part's repository directory the current one. Returns false after a message.
bool enter_repository(const ModulePart& part);

/// A walk from there through the part's RCS files, under read locks.
WalkOptions repository_walk(const ModulePart& part, bool local, bool attic);

/// Reminds the user that it takes a commit to "add" or "remove" these `files`, if there are any.
void suggest_commit(const char* verb, int files);

/// Runs a filter that may object to a commit or a tag, under -n too, and returns its status.
/// `missing` reports a program that is named by an absolute path and does not exist.
int run_check_filter(const std::string& filter, const Arguments& arguments,
                     void (*missing)(int errnum, const char* program));

/// Why a repository or a working copy cannot hold something of this name; null if it can.
const char* name_objection(std::string_view name, DirectoryEntry::Kind kind);

}  // namespace zeb
