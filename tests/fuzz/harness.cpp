/*
 * Runs each fuzz input in a scratch directory that is made for it and removed afterwards, and cuts
 * raw input into the pieces a target wants. A Sandbox owns the outer directory for its lifetime,
 * while each run resets the global settings and works inside under a Confinement. The take
 * functions consume the front of the caller's view, so call order decides which bytes each gets.
 */
#include "fuzz/harness.h"

#include <algorithm>
#include <cstdlib>

#include "base/settings.h"
#include "fuzz/confinement.h"
#include "platform/filesystem.h"
#include "platform/paths.h"
#include "repository/root.h"
#include "workdir/admin.h"

namespace zeb {
namespace {

void require(bool done) {
  if (!done) fatal(errno, "cannot look after the scratch directory");
}

/// An input may have taken away the permissions that this needs.
void remove_tree(const std::string& directory) {
  set_permissions(directory, 0700);
  for (const DirectoryEntry& entry : list_directory(directory).entries) {
    if (entry.kind == DirectoryEntry::Kind::directory) remove_tree(directory + "/" + entry.name);
  }
  require(deep_remove_dir(directory));
}

}  // namespace

Sandbox::Sandbox() : path_(iswritable("/dev/shm") ? "/dev/shm" : "/tmp") {
  // Confinement needs an absolute path without symbolic links, hence real_path; mkdtemp then
  // overwrites the X's in place.
  path_ = real_path(path_).value() + "/zeb-fuzz-XXXXXX";
  require(::mkdtemp(path_.data()));
  put_file(path_ + "/outside/file", "outside\n");
  // A zone with summer time, which needs no database.
  ::setenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3", 1);
  ::setenv("HOME", (path_ + "/inside").c_str(), 1);
  ::tzset();
}

Sandbox::~Sandbox() { deep_remove_dir(path_); }

void Sandbox::run(const FuzzTarget& target, std::string_view input) const {
  const std::string inside = path_ + "/inside";
  settings() = {};
  settings().CurDir = inside;
  settings().Tmpdir = inside;
  set_local_zebroot(inside + "/repo");
  make_directory(inside);
  {
    // Destroyed in reverse order: the confinement ends before outer does, and both before
    // remove_tree runs.
    const saved_dir outer(inside);
    const Confinement confinement(inside);
    attempt([&] { target.function(input); });
  }
  remove_tree(inside);
}

std::string_view take_part(std::string_view& input) {
  constexpr std::string_view separator = "~~\n";
  const std::string_view part = input.substr(0, input.find(separator));
  // From "ab~~\ncd" this drops 2 + 3 bytes and leaves "cd"; the next call finds no separator, and
  // the minimum stops at 2.
  input.remove_prefix(std::min(input.size(), part.size() + separator.size()));
  return part;
}

Arguments take_words(std::string_view& input) {
  constexpr std::size_t most = 12;
  // The explicit length keeps the NUL among the separators.
  Arguments words = line2argv(take_until(input, "\n"), {" \0", 2});
  words.resize(std::min(words.size(), most));
  return words;
}

void put_file(const std::string& path, std::string_view bytes) {
  if (const std::string directory = directory_part(path); !directory.empty()) {
    make_directories(directory);
  }
  File file = create_file(path, Mode::binary);
  file.write(bytes);
  require(file.close());
}

void put_working_directory(const std::string& directory, std::string_view repository,
                           std::string_view entries) {
  put_file(join_path(directory, repository_file), concat(repository, "\n"));
  put_file(join_path(directory, entries_file), entries);
}

}  // namespace zeb
