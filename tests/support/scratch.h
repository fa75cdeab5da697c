// The fixture for tests that call functions which touch the disk or print.
#pragma once

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/types.h>

#include <functional>
#include <ostream>
#include <string>
#include <string_view>

namespace zeb {

using ::testing::ElementsAre;
using ::testing::EndsWith;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;
using ::testing::StartsWith;

/// How a program or a function ended, and what it printed. In both texts the scratch repository
/// reads `$ZEBROOT` and the rest of the scratch directory `$SCRATCH`.
struct Outcome {
  int status = 0;
  std::string out = {};
  std::string err = {};

  bool operator==(const Outcome&) const = default;
};

std::ostream& operator<<(std::ostream& stream, const Outcome& outcome);

/// Each test has a directory of its own, with `home/`, `tmp/`, an empty `repo/` and `work/`, where
/// it starts. The environment, the settings and the root point there, and the time zone is UTC.
/// A test fails if it leaves a lock or a temporary file behind.
class ScratchTest : public ::testing::Test {
 protected:
  ScratchTest();
  ~ScratchTest() override;
  void TearDown() override;

  const std::string& scratch() const { return scratch_; }
  std::string repo(std::string_view below = "") const;
  std::string home(std::string_view name) const;

  /// Runs `action` with its output collected. The status is 1 if it ended in a fatal error.
  Outcome capture(const std::function<void()>& action) const;

  /// Puts `$ZEBROOT` and `$SCRATCH` in place of this test's directories.
  std::string anonymous(std::string_view text) const;

  /// Creates the missing directories, and replaces a read-only file too.
  static void write(const std::string& path, std::string_view bytes, mode_t permissions = 0644);
  static void append(const std::string& path, std::string_view bytes);
  /// A shell script with this body.
  static void write_script(const std::string& path, std::string_view body);
  static std::string read(const std::string& path);
  static bool exists(const std::string& path);
  static mode_t permissions(const std::string& path);
  static void cd(const std::string& path);

 private:
  std::string scratch_;
};

}  // namespace zeb
