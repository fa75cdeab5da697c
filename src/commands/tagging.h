// What tag and rtag share: their options, their two walks, and the binding of a tag; and the
// refusal of a reserved name, which import shares too.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "base/strings.h"
#include "client/client.h"
#include "rcs/lookup.h"
#include "workdir/walker.h"

namespace zeb {

struct TagOptions {
  std::string symtag = {};
  Arguments names = {};         ///< Of files and directories, or of modules.
  RevisionQuery source = {};    ///< -r, -D and -f.
  bool local = false;           ///< -l.
  bool delete_flag = false;     ///< -d.
  bool branch_mode = false;     ///< -b.
  bool force_tag_move = false;  ///< -F.
  bool check_uptodate = false;  ///< -c, for tag.
  bool attic_too = false;       ///< -a, for rtag.
  bool run_module_prog = true;  ///< Cleared by -n, for rtag.
  /// For rtag: a branch (or trunk) number given to -r is bound as it stands, not its newest
  /// revision, unless -b asks for a new branch there.
  bool binds_branch_numbers = false;

  bool names_source() const { return source.tag || source.date; }
};

/// Accepts those of the options that `letters` list, and at least `least_names` after the tag.
TagOptions parse_tag_options(const Arguments& args, const char* letters,
                             std::string_view usage_text, std::size_t least_names);

/// Ends the program if `tag` is a reserved name, which is never bound to nor taken off a file.
void refuse_reserved_tag(const std::string& tag, bool deleting = false);

/// Sends the options and the tag.
void send_tag_options(Client& client, const TagOptions& options);

struct TagCallbacks {
  /// Returns an error count.
  std::function<int(const file_context&)> tag_file = {};
  /// These two may be left out. `refuses` says why if its answer is yes.
  std::function<bool(const file_context&)> refuses = {};
  /// A directory that neither walk enters, so that the filters hear only what is tagged. The
  /// second walk says that it ignores it.
  std::function<bool(const Subdirectory&)> skips = {};
};

/// Walks twice. The first walk shows the taginfo filters what is about to happen, and ends the
/// program if one of them objects or a file is refused. The second reads and tags the files of each
/// directory under its write lock. Returns an error count.
int tag_files(const TagOptions& options, WalkOptions walk, const TagCallbacks& callbacks);

/// What -r or -D select in the file, or its head without them: the revision that the taginfo
/// filters are told of, and for rtag the one that is tagged. With `-r BASE`, the revision in the
/// file's entry. Nothing if there is none, unless -f supplies the head.
MaybeString selected_revision(const file_context& file, const TagOptions& options);

/// Whether rtag -a takes the tag off a removed file: it does unless -r or -D choose what is
/// tagged. (It also does where they choose nothing in a file.)
bool removed_file_loses_tag(const file_context& file, const TagOptions& options);

/// The number that a deletion takes off the file, if the file has the tag. With -r, a file without
/// that revision keeps the tag.
MaybeString tag_to_clear(rcsnode& rcs, const TagOptions& options);

/// What the tag is to hold for `revision`: that number, or with -b a new branch there. Nothing if
/// the tag holds it already or, after a warning, if it holds another and may not move.
MaybeString choose_binding(const file_context& file, const std::string& revision,
                           const TagOptions& options);

}  // namespace zeb
