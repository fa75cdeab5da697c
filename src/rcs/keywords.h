// Keyword modes, and the expansion of keywords in a revision's text.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "platform/file.h"
#include "rcs/rcsnode.h"

namespace zeb {

enum class KeywordMode { kv, kvl, k, v, o, b };

/// The modes' names, in the same order.
inline constexpr std::array<std::string_view, 6> kflags = {"kv", "kvl", "k", "v", "o", "b"};

/// Whether this names a mode (without `-k`).
bool is_keyword_mode(std::string_view mode);

/// Whether these keyword options are none, or `-k` and a mode.
bool is_keyword_option(std::string_view options);

/// Entries written long ago may hold `-V4`, a version of RCS, where keyword options go. It asks
/// for no mode, so it becomes none.
std::string without_rcs_version(std::string options);

/// The modes' names for a message: "kv, kvl, k, v, o or b".
std::string keyword_mode_names();

/// `-k` and the mode. Anything but a mode ends the program with a list of them.
std::string RCS_check_kflag(std::string_view mode);

/// The mode that `options` ask for (`-k` and a mode), else the file's own, else kv. A mode that
/// is not one, as an entry or a file written by an older version may hold, is passed over with a
/// warning.
KeywordMode keyword_mode(const rcsnode& rcs, std::string_view options);

/// The name of the mode that `keyword_mode` takes, without a warning.
std::string_view keyword_mode_name(const rcsnode& rcs, std::string_view options);

/// How the working file is read and written under these `options`.
Mode working_file_mode(const rcsnode& rcs, std::string_view options = {});

/// What the keywords of one check-out stand for.
struct KeywordValues {
  const rcsvers& revision;
  std::string_view tag = {};  ///< The name by which the revision was asked for.
  std::string_view log = {};
  KeywordMode mode = KeywordMode::kv;
};

/// The text with its keywords expanded; nothing if it has none to expand.
MaybeString expand_keywords(rcsnode& rcs, const KeywordValues& values, std::string_view text);

/// An RCS date as 1997/05/17 12:00:00.
std::string printable_date(std::string_view date);

/// The value without the characters that would end it within a keyword.
std::string escape_keyword_value(std::string_view value);

}  // namespace zeb
