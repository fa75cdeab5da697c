// Listing the files and subdirectories that belong to the current directory.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/filesystem.h"
#include "workdir/entries.h"
#include "workdir/walker.h"

namespace zeb {

/// Takes names from the `entries` (if any) and from the `repository` (if not empty), as `which`
/// asks. The repository directory is read once at most.
class NameFinder {
 public:
  NameFinder(std::string repository, const Sources& which, Entries* entries)
      : repository_(std::move(repository)), which_(which), entries_(entries) {}

  /// The files, sorted. Under a sticky tag or date, those in the Attic are always among them.
  Arguments Find_Names();

  /// The subdirectories, sorted. The working copy's are those of `working_directories`.
  Arguments Find_Directories();

 private:
  bool uses_repository() const { return which_.repository && !repository_.empty(); }
  const std::vector<DirectoryEntry>& listing();

  std::string repository_;
  Sources which_;
  Entries* entries_;
  std::optional<std::vector<DirectoryEntry>> listing_;
};

/// The working directories within the current one. If they have to be searched for on disk, they
/// are recorded in the entries, which are opened for the purpose if none are given.
Arguments working_directories(Entries* entries);

}  // namespace zeb
