// A text file of keys and values, held in memory: the modules file and `val-tags`.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "base/list.h"

namespace zeb {

class mydbm {
 public:
  /// An empty store, to be saved as `path`.
  explicit mydbm(std::string path) : path_(std::move(path)) {}

  /// A store that is to be written back is never read through a symbolic link, since what the
  /// link leads to would be copied into the repository. One that is only read, such as the
  /// modules file, may be a link.
  enum class Use { reading, updating };

  /// Nothing, with `errno` set, if the file cannot be opened or read. Faulty lines are reported.
  static std::optional<mydbm> mydbm_open(const std::string& path, Use use);

  const std::string* mydbm_fetch(std::string_view key) const { return entries_.findnode(key); }

  /// A key that is present keeps its value, with a warning.
  void mydbm_store(const std::string& key, std::string value);

  /// In the order of the file.
  const List<std::string>& entries() const { return entries_; }

  /// Replaces the file in one step, if anything was stored and -n is not in force. False, with
  /// `errno` set, if the new file cannot be written.
  bool mydbm_close();

 private:
  void mydbm_load_file(std::string_view contents);
  void load_line(std::string_view line);

  std::string path_;
  List<std::string> entries_;
  bool modified_ = false;
};

}  // namespace zeb
