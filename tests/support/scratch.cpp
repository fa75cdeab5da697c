/*
 * Gives each test its own directory tree, points the process at it and collects what the tested
 * code prints. The constructor makes the tree first, since the variables, settings and root set
 * after it hold paths inside. `TearDown` looks for leftovers while the tree still exists; the
 * destructor then removes it. The environment, current directory and settings belong to the whole
 * process, so each constructor sets them afresh.
 */
#include "support/scratch.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "base/messages.h"
#include "base/output.h"
#include "base/settings.h"
#include "base/strings.h"
#include "repository/root.h"

namespace zeb {
namespace {

namespace fs = std::filesystem;

// The parent is resolved first, because a temporary directory reached through a symbolic link
// would have two spellings and `anonymous` replaces just one. `mkdtemp` fills in the final
// `XXXXXX` in place.
std::string make_scratch_directory() {
  static const fs::path parent = fs::canonical(fs::temp_directory_path());
  std::string path = parent / "zeb-test-XXXXXX";
  if (!::mkdtemp(path.data())) std::abort();
  return path;
}

// `,f,` is litter but `f,v` is not. Whatever lies directly in a directory called `tmp` counts,
// under any name.
bool is_litter(const fs::path& path) {
  const std::string name = path.filename();
  return name.starts_with("#zeb.") || name.starts_with(",,") || name.starts_with(".new.") ||
         name.starts_with(".#new.") || (name.starts_with(',') && name.ends_with(',')) ||
         path.parent_path().filename() == "tmp";
}

}  // namespace

std::ostream& operator<<(std::ostream& stream, const Outcome& outcome) {
  return stream << "status " << outcome.status << "\n--- standard output\n"
                << outcome.out << "--- standard error\n"
                << outcome.err;
}

ScratchTest::ScratchTest() : scratch_(make_scratch_directory()) {
  ::umask(022);
  for (const char* name : {"/home", "/tmp", "/repo", "/work"}) {
    fs::create_directory(scratch_ + name);
  }
  cd(scratch_ + "/work");

  // Values from the shell that runs the tests would otherwise leak into the results.
  for (const char* name : {"ZEBREAD", "ZEBEDITOR", "VISUAL", "ZEBUMASK", "ZEBIGNORE", "ZEBWRAPPERS",
                           "ZEB_IGNORE_REMOTE_ROOT", "ZEB_CLIENT_LOG", "ZEB_SERVER",
                           "ZEB_RCMD_PORT", "ZEB_PASSFILE", "ZEB_PASSWORD", "POSIXLY_CORRECT"}) {
    ::unsetenv(name);
  }
  ::setenv("HOME", (scratch_ + "/home").c_str(), 1);
  ::setenv("TMPDIR", (scratch_ + "/tmp").c_str(), 1);
  ::setenv("ZEBROOT", repo().c_str(), 1);
  ::setenv("EDITOR", "false", 1);
  ::setenv("LC_ALL", "C", 1);
  ::setenv("TZ", "UTC0", 1);
  ::tzset();

  settings() = {};
  settings().Tmpdir = scratch_ + "/tmp";
  settings().CurDir = scratch_ + "/work";
  set_local_zebroot(repo());
}

ScratchTest::~ScratchTest() {
  // The process must not stay in a directory that is about to go. The error code keeps a failed
  // removal from throwing out of the destructor.
  cd("/");
  std::error_code ignored;
  fs::remove_all(scratch_, ignored);
}

void ScratchTest::TearDown() {
  for (const auto& entry : fs::recursive_directory_iterator(scratch_)) {
    EXPECT_FALSE(is_litter(entry.path())) << "left behind: " << entry.path();
  }
}

std::string ScratchTest::repo(std::string_view below) const {
  return concat(scratch_, "/repo", below.empty() ? "" : "/", below);
}

std::string ScratchTest::home(std::string_view name) const {
  return concat(scratch_, "/home/", name);
}

Outcome ScratchTest::capture(const std::function<void()>& action) const {
  ::testing::internal::CaptureStdout();
  ::testing::internal::CaptureStderr();
  Outcome outcome;
  try {
    action();
  } catch (const FatalError&) {
    outcome.status = 1;
  }
  // Collected after the handler, so that what was printed before a fatal error is kept.
  outcome.out = anonymous(::testing::internal::GetCapturedStdout());
  outcome.err = anonymous(::testing::internal::GetCapturedStderr());
  return outcome;
}

std::string ScratchTest::anonymous(std::string_view text) const {
  // The repository is replaced first because its path starts with the scratch path; the other way
  // round, it would read `$SCRATCH/repo`.
  return replace_all(replace_all(text, repo(), "$ZEBROOT"), scratch_, "$SCRATCH");
}

void ScratchTest::write(const std::string& path, std::string_view bytes, mode_t permissions) {
  // A plain name such as `f` has no parent path until it is made absolute.
  fs::create_directories(fs::absolute(path).parent_path());
  // Removing the old file lets a read-only one be replaced. The permissions come last, so that
  // 0444 does not block the writing and the umask has no say.
  fs::remove(path);
  append(path, bytes);
  ::chmod(path.c_str(), permissions);
}

void ScratchTest::append(const std::string& path, std::string_view bytes) {
  std::ofstream file(path, std::ios::binary | std::ios::app);
  EXPECT_TRUE(file << bytes << std::flush) << "cannot write " << path;
}

void ScratchTest::write_script(const std::string& path, std::string_view body) {
  write(path, concat("#!/bin/sh\n", body, "\n"), 0755);
}

std::string ScratchTest::read(const std::string& path) {
  const std::ifstream file(path, std::ios::binary);
  EXPECT_TRUE(file.is_open()) << "cannot read " << path;
  std::ostringstream bytes;
  bytes << file.rdbuf();
  return bytes.str();
}

// The link itself is examined, so a dangling symbolic link exists too.
bool ScratchTest::exists(const std::string& path) { return fs::exists(fs::symlink_status(path)); }

mode_t ScratchTest::permissions(const std::string& path) {
  return static_cast<mode_t>(fs::status(path).permissions());
}

void ScratchTest::cd(const std::string& path) { fs::current_path(path); }

}  // namespace zeb
