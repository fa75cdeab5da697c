// What the environment and the global options decide for the whole run.
#pragma once

#include <sys/types.h>

#include <string>
#include <utility>

#include "base/list.h"

namespace zeb {

struct Settings {
  std::string program_path;          ///< The program as it was started.
  std::string program_name = "zeb";  ///< Its last component, which begins every message.
  std::string command_name;          ///< The command's full name; empty until it is known.

  bool noexec = false;           ///< -n: change nothing on disk.
  bool quiet = false;            ///< -q or -Q.
  bool really_quiet = false;     ///< -Q.
  bool trace = false;            ///< -t.
  bool logoff = false;           ///< -l or -n: write no history records.
  bool zebwrite = true;          ///< Working files are checked out writable (-w, -r, ZEBREAD).
  bool use_zebrc = true;         ///< Cleared by -f.
  bool zebencrypt = false;       ///< -x.
  bool zebauthenticate = false;  ///< -a.
  int gzip_level = 0;            ///< -z; 0 for no compression.
  mode_t zebumask = 002;         ///< The umask for whatever is created in the repository.

  std::string Editor;               ///< The program that edits log messages.
  std::string Tmpdir = "/tmp";      ///< Where temporary files go.
  std::string CurDir;               ///< The directory in which the program started.
  List<std::string> variable_list;  ///< The user variables of -s.
};

Settings& settings();

/// Gives a variable another value until the end of the scope.
template <typename T>
class [[nodiscard]] ScopedValue {
 public:
  ScopedValue(T& variable, T value)
      : variable_(variable), saved_(std::exchange(variable, std::move(value))) {}
  ScopedValue(const ScopedValue&) = delete;
  ScopedValue& operator=(const ScopedValue&) = delete;
  ~ScopedValue() { variable_ = std::move(saved_); }

 private:
  T& variable_;
  T saved_;
};

}  // namespace zeb
