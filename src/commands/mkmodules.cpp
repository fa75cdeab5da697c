#include "commands/mkmodules.h"

#include <unistd.h>

#include <tuple>

#include "base/messages.h"
#include "base/settings.h"
#include "commands/admin_defaults.h"
#include "platform/filesystem.h"
#include "platform/transient.h"
#include "rcs/checkout.h"
#include "rcs/keywords.h"
#include "repository/mydbm.h"

namespace zeb {
namespace {

constexpr const char* modules_file = "modules";

/// The new contents of `name`, under a number that no other process is using. Nothing, after a
/// message, if it cannot be created.
std::optional<Replacement> make_tempfile(const std::string& name, Mode mode, mode_t permissions) {
  for (long number = ::getpid();; ++number) {
    Replacement file(name, format(".#%ld", number),
                     {.mode = mode, .permissions = permissions, .exclusive = true});
    if (file) return file;
    if (errno != EEXIST) {
      error(errno, "cannot create temporary file %s", file.sibling().c_str());
      return std::nullopt;
    }
  }
}

struct HeadText {
  std::string text;
  Mode mode;
};

/// Nothing if the file is damaged. The damage has been told, and the rebuild goes on without the
/// file, since it must not stop a commit that has begun to check in.
std::optional<HeadText> head_text(const std::string& path) {
  try {
    const CaughtFatal caught;
    const RcsFile rcs = RCS_parsercsfile(path);
    MaybeString text = rcs ? RCS_checkout(*rcs, {}) : std::nullopt;
    if (text) return HeadText{.text = std::move(*text), .mode = working_file_mode(*rcs)};
  } catch (const FatalError&) {
  }
  return std::nullopt;
}

/// The head of `name`'s RCS file, complete and ready to take the place of the plain copy.
/// Nothing if there is no RCS file, and after a message if it cannot be checked out.
std::optional<Replacement> checkout_file(const std::string& name) {
  const std::string path = name + rcs_suffix;
  const auto status = file_status(path);
  if (!status) return std::nullopt;
  const std::optional<HeadText> head = head_text(path);
  if (!head) {
    error("failed to check out %s file", name.c_str());
    return std::nullopt;
  }
  std::optional<Replacement> file =
      make_tempfile(name, head->mode, 0444 | (status->st_mode & 0111));
  if (!file) return std::nullopt;
  file->write(head->text);
  if (file->finish()) return file;
  error(errno, "failed to check out %s file", name.c_str());
  return std::nullopt;
}

/// The backup is a copy, since a command that found no `commitinfo` for a moment would skip the
/// filters. Only a regular file is copied: a link may lead to anyone's file, which the copy would
/// bring into the repository.
void rename_rcsfile(Replacement& checked_out, const std::string& name) {
  File old = File::open_own(name, Mode::binary);
  if (const auto status = old ? old.status() : std::nullopt; status && S_ISREG(status->st_mode)) {
    std::optional<Replacement> backup =
        make_tempfile(".#" + name, Mode::binary, status->st_mode & 0777);
    const MaybeString text = old.read_all();
    if (!text) error(errno, "cannot read %s", name.c_str());
    if (backup && text) {
      backup->write(*text);
      std::ignore = backup->try_commit();
    }
  }
  if (!checked_out.try_commit()) error(errno, "failed to check out %s file", name.c_str());
}

bool rebuild(const std::string& name) {
  std::optional<Replacement> file = checkout_file(name);
  if (file) rename_rcsfile(*file, name);
  return file.has_value();
}

void rebuild_modules() {
  if (!file_status(concat(modules_file, rcs_suffix))) {
    return error("'zeb checkout' is less functional without a %s file", modules_file);
  }
  std::optional<Replacement> file = checkout_file(modules_file);
  if (!file) return;
  // Loading it tells of faulty lines now, while their author is watching.
  mydbm::mydbm_open(file->sibling(), mydbm::Use::reading);
  rename_rcsfile(*file, modules_file);
}

void rebuild_listed_files() {
  const std::string list = read_optional_file("checkoutlist").value_or("");
  const std::vector<std::string_view> lines = split_lines(list);
  for (const std::string_view& line : lines) {
    if (line.starts_with('#')) continue;
    std::string_view rest = trim_left(line);
    if (rebuild(std::string(take_until(rest, white_space)))) continue;
    const std::string message(trim_left(rest));
    const bool whole_line = &line != &lines.back() || list.ends_with('\n');
    if (whole_line && !message.empty()) error("%s", message.c_str());
  }
}

}  // namespace

void mkmodules(const std::string& directory) {
  if (settings().noexec) return;
  const saved_dir start;
  if (!change_directory(directory)) fatal(errno, "cannot chdir to %s", directory.c_str());
  rebuild_modules();
  for (const AdminFile& file : filelist()) {
    if (std::string_view(file.name) != modules_file) rebuild(file.name);
  }
  rebuild_listed_files();
}

}  // namespace zeb
