// What `edit` keeps of a file of the current directory, so that `unedit` can bring it back.
#pragma once

#include <string>
#include <string_view>

#include "base/list.h"
#include "base/strings.h"

namespace zeb {

inline constexpr const char* base_directory = "ZEB/Base";

/// The path of the file's copy.
std::string base_copy(const std::string& file);

// A `ZEB/Base` that is a symbolic link, as a working copy from someone else's archive may hold,
// leads out of the working copy: nothing is kept there, brought back or removed.

/// Makes `ZEB/Base` if need be. Failure is fatal.
void make_base_directory();

/// Whether the file has a copy.
bool has_base_copy(const std::string& file);

/// Drops the copy of a file that has been committed or received anew.
void mark_up_to_date(const std::string& file);

/// The revisions that the copies are of, from `ZEB/Baserev`. Failures are warnings.
class BaseRevisions {
 public:
  /// `update_dir` is the current directory's name in messages.
  explicit BaseRevisions(std::string update_dir);

  MaybeString base_get(const std::string& file) const;
  void base_register(const std::string& file, const std::string& revision);
  void base_deregister(const std::string& file);

  /// Writes all the changes at once, unless the file could not be read.
  void save() const;

 private:
  void add_line(std::string_view line);

  std::string update_dir_;
  List<std::string> lines_;  ///< `Bname/revision/`, by name.
  bool readable_ = false;
  bool modified_ = false;
};

}  // namespace zeb
