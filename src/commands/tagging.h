// What tag and rtag share: their options, their check pass, and the binding of a tag.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "base/strings.h"
#include "rcs/lookup.h"
#include "workdir/walker.h"

namespace zeb {

struct TagOptions {
  std::string symtag;
  Arguments names;              ///< Of files and directories, or of modules.
  RevisionQuery source;         ///< -r, -D and -f.
  bool local = false;           ///< -l.
  bool delete_flag = false;     ///< -d.
  bool branch_mode = false;     ///< -b.
  bool force_tag_move = false;  ///< -F.
  bool check_uptodate = false;  ///< -c, for tag.
  bool attic_too = false;       ///< -a, for rtag.
  bool run_module_prog = true;  ///< Cleared by -n, for rtag.

  bool names_source() const { return source.tag || source.date; }
  const char* activity() const { return delete_flag ? "Untagging" : "Tagging"; }
};

/// Accepts those of the options that `letters` list, and at least `least_names` after the tag.
TagOptions parse_tag_options(const Arguments& args, const char* letters,
                             std::string_view usage_text, std::size_t least_names);

class Client;

/// Sends the options and the tag.
void send_tag_options(Client& client, const TagOptions& options);

/// Shows the repository's taginfo filters what is about to happen, directory by directory, and
/// ends the program if any of them objects or any file is `refused`.
void check_tagging(const TagOptions& options, WalkOptions walk,
                   const std::function<bool(file_context&)>& refused);

/// What the tag is to hold for `revision`: that number, or a new branch there. Nothing if the tag
/// holds it already or, after a warning, if it holds another and may not move.
MaybeString choose_binding(const file_context& file, const std::string& revision,
                           const TagOptions& options);

}  // namespace zeb
