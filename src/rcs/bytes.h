// A text that is borrowed where it can be, and owned where it had to be built.
#pragma once

#include <string>
#include <string_view>
#include <utility>

#include "base/strings.h"

namespace zeb {

class Bytes {
 public:
  explicit Bytes(std::string_view borrowed) : borrowed_(borrowed) {}
  explicit Bytes(std::string&& owned) : owned_(std::move(owned)) {}

  std::string_view view() const { return owned_ ? *owned_ : borrowed_; }
  std::string take() && { return owned_ ? std::move(*owned_) : std::string(borrowed_); }

 private:
  std::string_view borrowed_;
  MaybeString owned_;
};

}  // namespace zeb
