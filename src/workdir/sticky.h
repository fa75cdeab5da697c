// `ZEB/Tag`: the tag or date that a whole working directory follows.
#pragma once

#include <string>

#include "base/strings.h"

namespace zeb {

struct Sticky {
  MaybeString tag = {};
  MaybeString date = {};
  bool nonbranch = false;  ///< The tag is known not to be a branch.
};

/// That of the current directory.
Sticky ParseTag();

/// Sets that of `directory` (the current one if empty), or removes it when there is neither tag
/// nor date. Nothing happens under -n. Failure is fatal.
void WriteTag(const std::string& directory, const Sticky& sticky);

}  // namespace zeb
