// What the fuzz targets share. A target takes any bytes, and asserts what must hold all the same.
#pragma once

#include <array>
#include <cassert>
#include <string>
#include <string_view>

#include "base/messages.h"
#include "base/strings.h"

namespace zeb {

void fuzz_comparison(std::string_view input);
void fuzz_compression(std::string_view input);
void fuzz_dates(std::string_view input);
void fuzz_entries(std::string_view input);
void fuzz_file_attributes(std::string_view input);
void fuzz_history(std::string_view input);
void fuzz_modules(std::string_view input);
void fuzz_rcs_edits(std::string_view input);
void fuzz_rcs_file(std::string_view input);
void fuzz_responses(std::string_view input);

struct FuzzTarget {
  std::string_view name;  ///< Also that of its source file, and of its folder in `inputs/`.
  void (*function)(std::string_view input);
};

inline constexpr auto fuzz_targets = std::to_array<FuzzTarget>({
    {"comparison", fuzz_comparison},
    {"compression", fuzz_compression},
    {"dates", fuzz_dates},
    {"entries", fuzz_entries},
    {"file_attributes", fuzz_file_attributes},
    {"history", fuzz_history},
    {"modules", fuzz_modules},
    {"rcs_edits", fuzz_rcs_edits},
    {"rcs_file", fuzz_rcs_file},
    {"responses", fuzz_responses},
});

/// A scratch directory, on tmpfs if there is one. It holds `outside/file`, and beside that the
/// directory `inside`, in which targets start and to which they are confined.
class Sandbox {
 public:
  Sandbox();
  Sandbox(const Sandbox&) = delete;
  Sandbox& operator=(const Sandbox&) = delete;
  ~Sandbox();

  /// Each run starts with an empty directory, the default settings and the root `inside/repo`.
  void run(const FuzzTarget& target, std::string_view input) const;

 private:
  std::string path_;
};

/// Whether `action` came to its end. A fatal error is a sound answer to any input.
template <typename Action>
bool attempt(const Action& action) {
  try {
    action();
    return true;
  } catch (const FatalError&) {
    return false;
  }
}

/// Removes from `input` what stands before the next `~~` and line feed, and returns it.
std::string_view take_part(std::string_view& input);

/// Removes the first line, and returns its first few words as a command line could hold them.
Arguments take_words(std::string_view& input);

/// Creates the missing directories too.
void put_file(const std::string& path, std::string_view bytes);

/// Gives `directory` the files of a working directory.
void put_working_directory(const std::string& directory, std::string_view repository,
                           std::string_view entries);

}  // namespace zeb
