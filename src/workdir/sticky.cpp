/*
 * Reads and writes the one-line file that records what a directory follows: the first letter gives
 * the kind, and the rest of the line is the tag or date itself.
 */
#include "workdir/sticky.h"

#include "base/messages.h"
#include "base/settings.h"
#include "platform/filesystem.h"
#include "platform/paths.h"
#include "platform/transient.h"
#include "workdir/admin.h"

namespace zeb {

Sticky ParseTag() {
  const MaybeString contents = read_optional_file(tag_file);
  if (!contents) return {};
  if (contents->empty()) {
    error("cannot read %s: end of file", tag_file);
    return {};
  }
  const std::string line(split_lines(*contents).front());
  // `Tv1` gives the tag `v1`; `Nv1` gives the same tag with `nonbranch` set.
  if (line.starts_with('T')) return {.tag = line.substr(1)};
  if (line.starts_with('N')) return {.tag = line.substr(1), .nonbranch = true};
  if (line.starts_with('D')) return {.date = line.substr(1)};
  return {};
}

void WriteTag(const std::string& directory, const Sticky& sticky) {
  if (settings().noexec) return;
  const std::string path = join_path(directory, tag_file);
  // A tag wins over a date when both are set.
  if (sticky.tag) {
    write_text_file(path, path, concat(sticky.nonbranch ? "N" : "T", *sticky.tag, "\n"));
  } else if (sticky.date) {
    write_text_file(path, path, concat("D", *sticky.date, "\n"));
  } else if (!unlink_file(path) && errno != ENOENT) {
    // A file that was already gone, ENOENT, counts as removed.
    fatal(errno, "cannot remove %s", path.c_str());
  }
}

}  // namespace zeb
