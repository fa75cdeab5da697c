/*
 * Finds the first line of `~/.zebrc` that begins with the command's name and inserts the rest of
 * it, split into words, after the command word; without a home directory or a file that opens,
 * nothing changes.
 */
#include "cli/zebrc.h"

#include "base/messages.h"
#include "platform/file.h"
#include "platform/users.h"

namespace zeb {

void read_zebrc(Arguments& words, std::string_view name) {
  const MaybeString home = get_homedir();
  if (!home) return;
  const std::string path = *home + "/.zebrc";
  File file = File::open(path, Mode::binary);
  if (!file) return;
  const MaybeString contents = file.read_all();
  if (!contents) return error(errno, "cannot read %s", path.c_str());

  for (std::string_view line : split_lines(*contents)) {
    if (take_until(line, white_space) != name) continue;
    const Arguments defaults = line2argv(line);
    // `update -d` with the line `update -P` becomes `update -P -d`.
    words.insert(words.begin() + 1, defaults.begin(), defaults.end());
    return;
  }
}

}  // namespace zeb
