// The bytes of one RCS file, read no sooner than they are needed.
#pragma once

#include <sys/stat.h>

#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "platform/file.h"
#include "platform/mapping.h"

namespace zeb {

/// Every view that it gives out stays valid for as long as it lives. Failures are fatal.
class RcsImage {
 public:
  /// Reads nothing yet. `name` is for messages.
  RcsImage(File file, std::string name) : file_(std::move(file)), name_(std::move(name)) {}

  const std::string& name() const { return name_; }
  const struct stat& status();

  /// The start of the file, as far as it has been read.
  std::string_view loaded() const { return loaded_; }

  /// Reads one block the first time, and everything the second. False if there is no more.
  bool load_more();

  std::string_view whole();

 private:
  void load_first_block();
  void load_rest();

  File file_;
  std::string name_;
  std::optional<struct stat> status_;
  std::string first_block_;
  std::string copy_;
  std::optional<Mapping> mapping_;
  std::string_view loaded_;
};

}  // namespace zeb
