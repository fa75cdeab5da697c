/*
 * Turns a line of the entries file into an `Entnode` and back. `fgetentent` takes the fields off
 * the front one by one and leaves the stamp field to `read_stamps`; `fputentent` joins them in the
 * same order and refuses fields that would shift the others when read. Both rely on the tag or
 * date coming last.
 */
#include "workdir/entry_line.h"

#include <algorithm>

#include "base/messages.h"
#include "platform/paths.h"

namespace zeb {
namespace {

using namespace std::string_view_literals;

// Two around the name and one after each of version, stamps and options: `/a.c/1.2/stamp//` has
// five.
constexpr std::ptrdiff_t separators_in_line = 5;

/// Old entries hold two stamps, of which the second is the working file's, in local time.
void convert_double_stamp(Entnode& entry) {
  constexpr std::size_t longest_single = 30;
  constexpr std::size_t second_stamp = 25;
  if (entry.timestamp.size() <= longest_single) return;
  const MaybeString present = local_time_stamp(entry.name);
  // Without a working file there is nothing to compare with, and the entry stays as read.
  if (!present) return;
  const std::string recorded = entry.timestamp.substr(second_stamp);
  // If the file is unchanged, the entry gets a single stamp of today's form. Otherwise the `*`
  // keeps the text from equalling a stamp.
  entry.timestamp = recorded.starts_with(*present) ? c_str(time_stamp(entry.name)) : "*" + recorded;
}

void read_stamps(Entnode& entry, std::string_view field) {
  entry.timestamp = field;
  // The stamp of an added file holds its name, which may have a `+` or make it long.
  if (field == initial_stamp(entry.name)) return;
  if (const std::size_t plus = field.find('+'); plus != std::string_view::npos) {
    entry.conflict = field.substr(plus + 1);
    entry.timestamp = field.substr(0, plus);
  }
  // Done after the conflict is split off, so that its length does not count towards that of a
  // double stamp.
  convert_double_stamp(entry);
}

}  // namespace

bool is_entry_name(std::string_view name) {
  const auto is_forbidden = [](char c) { return c == '/' || c == '\n' || c == '\0'; };
  return !name.empty() && name != "."sv && name != ".."sv &&
         std::ranges::none_of(slashify(name), is_forbidden);
}

std::optional<Entnode> fgetentent(std::string_view line) {
  const bool is_subdirectory = line.starts_with('D');
  if (is_subdirectory) line.remove_prefix(1);
  // More than five are allowed, since a tag may hold slashes: `/a.c/1.2/stamp//Tx/y` has six, and
  // its tag is `x/y`.
  if (!line.starts_with('/') || std::ranges::count(line, '/') < separators_in_line) {
    return std::nullopt;
  }
  line.remove_prefix(1);
  Entnode entry{.kind = is_subdirectory ? Entnode::Kind::subdirectory : Entnode::Kind::file,
                .name = std::string(take_until(line, "/"))};
  if (!is_entry_name(entry.name)) return std::nullopt;
  entry.version = take_until(line, "/");
  read_stamps(entry, take_until(line, "/"));
  entry.options = take_until(line, "/");
  if (line.starts_with('T')) entry.tag = line.substr(1);
  if (line.starts_with('D')) entry.date = line.substr(1);
  return entry;
}

std::string fputentent(const Entnode& entry) {
  std::string line = concat(entry.kind == Entnode::Kind::subdirectory ? "D/" : "/", entry.name, "/",
                            entry.version, "/", entry.timestamp, entry.conflict ? "+" : "",
                            c_str(entry.conflict), "/", entry.options, "/");
  // Counted before the tag or date is added, for the same reason. A version `1/2` would make six
  // and is refused.
  const bool fields_fit = std::ranges::count(line, '/') == separators_in_line;
  // If both are set, only the tag is written.
  if (entry.tag || entry.date) line += entry.tag ? "T" + *entry.tag : "D" + *entry.date;
  if (!fields_fit || line.find('\n') != std::string::npos) {
    fatal("cannot make an entry for `%s': a field holds a line feed or a slash",
          entry.name.c_str());
  }
  line += '\n';
  return line;
}

}  // namespace zeb
