// Keeps the code under test away from the rest of the machine, whatever an input asks of it.
#pragma once

#include <string>

namespace zeb {

/// While one exists, a system call that would change something outside `directory` aborts the
/// program before it is made. Files outside cannot be opened, and no process or socket created.
class [[nodiscard]] Confinement {
 public:
  /// The path is absolute and free of symbolic links.
  explicit Confinement(const std::string& directory);
  Confinement(const Confinement&) = delete;
  Confinement& operator=(const Confinement&) = delete;
  ~Confinement();
};

}  // namespace zeb
