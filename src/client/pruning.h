// Removing the working directories that a command has left empty.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace zeb {

class Pruning {
 public:
  /// Until then, candidates are not collected.
  void enable() { enabled_ = true; }

  /// `directory` is a path from the starting directory, which itself is never a candidate.
  void add_prune_candidate(std::string_view directory);

  /// The starting directory must be current.
  void process_prune_candidates();

 private:
  bool enabled_ = false;
  std::vector<std::string> candidates_;
};

}  // namespace zeb
