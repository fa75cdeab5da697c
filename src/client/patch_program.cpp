#include "client/patch_program.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>

#include "base/messages.h"
#include "platform/filesystem.h"
#include "platform/paths.h"
#include "platform/process.h"
#include "platform/transient.h"

namespace zeb {
namespace {

constexpr std::string_view unified_hunk_start = "@@ -";
constexpr std::string_view context_hunk_start = "***************";
constexpr auto heading_starts =
    std::to_array<std::string_view>({"Index: ", "=====", "diff ", "*** ", "--- ", "+++ "});

/// `first` or `first,second`.
struct Range {
  std::uint32_t first = 0;
  std::optional<std::uint32_t> second = {};
};

/// The `patch` program takes any line outside a hunk for the start of another patch, which may be
/// about other files, or be commands for `ed`. So every line must be one that its hunk announces.
class PatchReader {
 public:
  explicit PatchReader(std::string_view patch) : rest_(patch), size_(patch.size()) {}

  /// The hunks under a heading of our own; nothing unless they are all that follows the heading.
  MaybeString plain_patch() {
    if (!rest_.ends_with('\n')) return std::nullopt;
    const auto skip_heading = [&](std::string_view start) { return skip_line(start); };
    while (std::ranges::any_of(heading_starts, skip_heading)) continue;

    const std::string_view hunks = rest_;
    const bool unified = hunks.starts_with(unified_hunk_start);
    do {
      if (!(unified ? unified_hunk() : context_hunk())) return std::nullopt;
    } while (!rest_.empty());
    return concat(unified ? "--- old\n+++ new\n" : "*** old\n--- new\n", hunks);
  }

 private:
  bool skip(std::string_view text) {
    if (!rest_.starts_with(text)) return false;
    rest_.remove_prefix(text.size());
    return true;
  }

  bool skip_line(std::string_view start) {
    if (!skip(start)) return false;
    take_until(rest_, "\n");
    return true;
  }

  /// The last line of either text may be followed by the remark that it has no line feed.
  void skip_remark() { skip_line("\\ "); }

  std::optional<std::uint32_t> number() {
    const std::string_view digits = rest_.substr(0, rest_.find_first_not_of("0123456789"));
    rest_.remove_prefix(digits.size());
    return parse_number<std::uint32_t>(digits);
  }

  std::optional<Range> range_between(std::string_view opening, std::string_view closing) {
    const auto first = skip(opening) ? number() : std::nullopt;
    if (!first) return std::nullopt;
    Range range{.first = *first};
    if (skip(",")) {
      range.second = number();
      if (!range.second) return std::nullopt;
    }
    return skip(closing) ? std::optional(range) : std::nullopt;
  }

  bool unified_hunk() {
    const auto old_range = range_between(unified_hunk_start, " ");
    const auto new_range = range_between("+", " @@");
    if (!old_range || !new_range) return false;
    take_until(rest_, "\n");
    std::uint32_t old_lines = old_range->second.value_or(1);
    std::uint32_t new_lines = new_range->second.value_or(1);
    while (old_lines > 0 || new_lines > 0) {
      const bool is_old = !rest_.starts_with('+');
      const bool is_new = !rest_.starts_with('-');
      if (!skip_line(" ") && !skip_line("-") && !skip_line("+")) return false;
      if ((is_old && old_lines-- == 0) || (is_new && new_lines-- == 0)) return false;
      if ((is_old && old_lines == 0) || (is_new && new_lines == 0)) skip_remark();
    }
    return true;
  }

  bool context_hunk() {
    return skip_line(context_hunk_start) && context_half(range_between("*** ", " ****\n"), "- ") &&
           context_half(range_between("--- ", " ----\n"), "+ ");
  }

  /// A half that has no changes leaves all its lines out.
  bool context_half(const std::optional<Range>& range, std::string_view own_mark) {
    if (!range) return false;
    const std::uint32_t last = range->second.value_or(range->first);
    if (last < range->first || last - range->first > size_) return false;
    std::size_t lines = 0;
    while (skip_line("  ") || skip_line("! ") || skip_line(own_mark)) ++lines;
    if (lines == 0) return true;
    skip_remark();
    return range->first > 0 && lines == last - range->first + 1;
  }

  std::string_view rest_;
  std::size_t size_;
};

void write_new_file(const std::string& path, std::string_view bytes) {
  File file = create_file(path, Mode::binary);
  file.write(bytes);
  if (!file.close()) fatal(errno, "writing %s", path.c_str());
}

MaybeString patch_a_copy(const std::string& name, std::string_view text, std::string_view patch) {
  const std::string patch_name = ".new." + name;
  const TemporaryDirectory directory({name, patch_name, name + "~", name + ".rej"});
  const saved_dir outer(directory.path());
  write_new_file(name, text);
  write_new_file(patch_name, patch);

  const CommandLine command{{"patch", "-f", "-s", "-b", "-z", "~", "--", name, patch_name}};
  const int status = run_exec(command, {.input = null_device(), .always = true});
  if (status < 0) fatal(errno, "could not patch %s", name.c_str());
  if (status != 0 || !isfile(name)) return std::nullopt;
  return get_file(name, name, Mode::binary);
}

}  // namespace

MaybeString run_patch_program(const std::string& name, std::string_view text,
                              std::string_view patch) {
  if (patch.empty()) return std::string(text);
  const MaybeString plain = PatchReader(patch).plain_patch();
  MaybeString patched = plain ? patch_a_copy(name, text, *plain) : std::nullopt;
  if (!patched) error("could not patch %s; will refetch", name.c_str());
  return patched;
}

}  // namespace zeb
