// What diff and rdiff share: the two sides that -r and -D choose, and their texts.
#pragma once

#include <optional>
#include <string>

#include "client/client.h"
#include "diff/diff.h"
#include "rcs/checkout.h"
#include "workdir/tag_check.h"

namespace zeb {

/// A tag, a date, or neither if the side was left open.
struct Side {
  MaybeString tag = {};
  MaybeString date = {};

  bool given() const { return tag || date; }
};

struct Sides {
  Side first = {};
  Side second = {};

  /// Takes the value of an option, whose `letter` is `r` or `D`. A third one is fatal.
  void add(int letter, const std::string& value);

  /// Ends the program unless the repository knows each tag.
  void check_tags(const TagScope& scope) const;

  void send(Client& client) const;
};

/// A text in memory, with what the header of a comparison says about it.
struct ComparedText {
  std::string name = {};
  std::string bytes = {};
  /// The epoch, for a file that does not exist, tells `patch` to create or delete it.
  std::time_t modified = 0;

  DiffText borrow() const { return {.name = name, .bytes = bytes, .modified = modified}; }
};

/// The revision that `request` names, with its date. Nothing, after a message, if that fails.
std::optional<ComparedText> revision_text(rcsnode& rcs, const CheckoutRequest& request,
                                          std::string name);

}  // namespace zeb
