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

/// The patch as the reader sees it: a window on the file, which holds at least `lookahead` bytes
/// wherever that many remain, and which passes on what it leaves behind once it has somewhere to.
class PatchText {
 public:
  /// Longer than any number or mark that the reader looks at.
  static constexpr std::size_t lookahead = 4096;

  PatchText(File& file, const std::string& shown) : file_(file), shown_(shown) {}

  /// The bytes from the present position on, as far as the window reaches.
  std::string_view ahead() {
    while (!ended_ && window_.size() - start_ < lookahead) {
      window_.erase(0, std::exchange(start_, 0));
      std::array<char, 64 * std::size_t{1024}> block;
      const auto count = read_some(file_.descriptor(), block);
      if (!count) fatal(errno, "can't read %s", shown_.c_str());
      window_.append(block.data(), *count);
      ended_ = *count == 0;
    }
    return std::string_view(window_).substr(start_);
  }

  /// By at most what `ahead` showed.
  void advance(std::size_t count) {
    if (copy_) copy_->write(std::string_view(window_).substr(start_, count));
    start_ += count;
  }

  /// Past the next line feed, or to the end.
  void skip_line() {
    for (std::string_view rest = ahead(); !rest.empty(); rest = ahead()) {
      const std::size_t end = rest.find('\n');
      advance(end == std::string_view::npos ? rest.size() : end + 1);
      if (end != std::string_view::npos) return;
    }
  }

  void copy_to(Sink& copy) { copy_ = &copy; }

 private:
  File& file_;
  const std::string& shown_;
  std::string window_;
  std::size_t start_ = 0;
  bool ended_ = false;
  Sink* copy_ = nullptr;
};

/// The `patch` program takes any line outside a hunk for the start of another patch, which may be
/// about other files, or be commands for `ed`. So every line must be one that its hunk announces.
class PatchReader {
 public:
  PatchReader(PatchText& text, std::uint64_t size) : text_(text), size_(size) {}

  /// Whether the hunks are all that follows the heading. They go to `plain` under a heading of our
  /// own.
  bool plain_patch(Sink& plain) {
    const auto skip_heading = [&](std::string_view start) { return skip_line(start); };
    while (std::ranges::any_of(heading_starts, skip_heading)) continue;

    const bool unified = starts_with(unified_hunk_start);
    plain.write(unified ? "--- old\n+++ new\n" : "*** old\n--- new\n");
    text_.copy_to(plain);
    do {
      if (!(unified ? unified_hunk() : context_hunk())) return false;
    } while (!text_.ahead().empty());
    return true;
  }

 private:
  bool starts_with(std::string_view text) { return text_.ahead().starts_with(text); }

  bool skip(std::string_view text) {
    if (!starts_with(text)) return false;
    text_.advance(text.size());
    return true;
  }

  bool skip_line(std::string_view start) {
    if (!skip(start)) return false;
    text_.skip_line();
    return true;
  }

  /// The last line of either text may be followed by the remark that it has no line feed.
  void skip_remark() { skip_line("\\ "); }

  /// Digits beyond the window make a number too large for any patch.
  std::optional<std::uint32_t> number() {
    const std::string_view rest = text_.ahead();
    const std::string_view digits = rest.substr(0, rest.find_first_not_of("0123456789"));
    const auto value = parse_number<std::uint32_t>(digits);
    text_.advance(digits.size());
    return value;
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
    text_.skip_line();
    std::uint32_t old_lines = old_range->second.value_or(1);
    std::uint32_t new_lines = new_range->second.value_or(1);
    while (old_lines > 0 || new_lines > 0) {
      const bool is_old = !starts_with("+");
      const bool is_new = !starts_with("-");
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

  PatchText& text_;
  std::uint64_t size_;
};

void close_new_file(File& file, const std::string& path) {
  if (!file.close()) fatal(errno, "writing %s", path.c_str());
}

void pass_on(File& from, const std::string& path, Sink& to) {
  if (!from.read_into(to)) fatal(errno, "can't read %s", path.c_str());
}

/// The program's files: the copy of the working file that it changes, and the patch as it arrived
/// and as the program reads it. Their names are short and our own, since the program adds to them
/// and a working file's name may leave no room.
constexpr const char* copy_name = "text";
constexpr const char* received_name = "received";
constexpr const char* plain_name = "patch";

}  // namespace

PatchProgram::PatchProgram(const std::string& name)
    : name_(name),
      directory_({copy_name, received_name, plain_name, concat(copy_name, "~"),
                  concat(copy_name, ".rej")}),
      patch_(create_file(in_directory(received_name), Mode::binary)) {}

std::string PatchProgram::in_directory(const std::string& name) const {
  return join_path(directory_.path(), name);
}

bool PatchProgram::apply(Mode mode, Sink& patched) {
  const std::string patch_path = in_directory(received_name);
  close_new_file(patch_, patch_path);
  File original = open_file(name_, mode);
  File patch = open_file(patch_path, Mode::binary);
  const auto status = patch.status();
  if (!status) fatal(errno, "can't stat patch file %s", patch_path.c_str());
  const off_t size = status->st_size;
  // An empty patch changes nothing, and the program need not be run for it.
  if (size == 0) {
    pass_on(original, name_, patched);
    return true;
  }
  const std::string copy_path = in_directory(copy_name);
  File copy = create_file(copy_path, Mode::binary);
  pass_on(original, name_, copy);
  close_new_file(copy, copy_path);

  const std::string plain_path = in_directory(plain_name);
  File plain_patch = create_file(plain_path, Mode::binary);
  PatchText text(patch, patch_path);
  const bool is_plain =
      patch.byte_at(size - 1) == '\n' &&
      PatchReader(text, static_cast<std::uint64_t>(size)).plain_patch(plain_patch);
  close_new_file(plain_patch, plain_path);
  if (is_plain) {
    const saved_dir outer(directory_.path());
    const CommandLine command{{"patch", "-f", "-s", "-b", "-z", "~", "--", copy_name, plain_name}};
    const int exit_status = run_exec(command, {.input = null_device(), .always = true});
    if (exit_status < 0) fatal(errno, "could not patch %s", name_.c_str());
    if (exit_status == 0 && isfile(copy_name)) {
      File result = open_file(copy_name, Mode::binary);
      pass_on(result, name_, patched);
      return true;
    }
  }
  error("could not patch %s; will refetch", name_.c_str());
  return false;
}

}  // namespace zeb
