// The comparison and merge engines, as the rest of the program sees them.
#pragma once

#include <ctime>
#include <optional>
#include <string>
#include <string_view>

#include "base/sink.h"
#include "base/strings.h"

namespace zeb {

// The engines' results, which are also the exit statuses of programs of their kind.
inline constexpr int diff_same = 0;
inline constexpr int diff_different = 1;  ///< For a merge: there are conflicts.
inline constexpr int diff_trouble = 2;    ///< A message has been printed.

/// The RCS edit script that turns exactly the bytes `from` into exactly the bytes `to`.
std::string rcs_edit_script(std::string_view from, std::string_view to);

/// A text to compare or merge. The bytes are borrowed.
struct DiffText {
  std::string name;  ///< For headers, conflict markers and messages.
  std::string_view bytes;
  std::time_t modified = 0;  ///< For the context and unified headers, where no label is given.
};

/// Compares two texts as `diff_run` compares two files. `options` are the words that would stand
/// between the program's name and the operands.
int diff_texts(const Arguments& options, const DiffText& from, const DiffText& to, Sink& out);

/// Writes `mine` with the changes from `older` to `yours` merged in, and each overlap between
/// conflict markers: what `diff3_run` writes for `-E -am` with the three names as labels.
int merge_texts(const DiffText& mine, const DiffText& older, const DiffText& yours, Sink& out);

/// The two-way and the three-way engine behind a command line, whose first word is the name for
/// messages. They read files, and write to the file `output`, or else to standard output.
int diff_run(const Arguments& words, const MaybeString& output = {});
int diff3_run(const Arguments& words, const MaybeString& output = {});

}  // namespace zeb
