/*
 * Carries out the server's responses about a directory's administrative files, and gathers module
 * expansions and wrapper options. A handler gets the rest of its response line as an argument and
 * takes what follows from the connection itself. It must take all of that even when it has nothing
 * to do, or the remainder would be read as the next response. Programs for modules are put aside
 * in programs_ until do_deferred_progs writes them.
 */
#include "client/admin_responses.h"

#include "base/messages.h"
#include "base/settings.h"
#include "platform/filesystem.h"
#include "platform/paths.h"
#include "platform/transient.h"
#include "repository/root.h"
#include "workdir/admin.h"

namespace zeb {
namespace {

constexpr const char* template_file = "ZEB/Template";
constexpr const char* notify_sibling = "ZEB/Notify.tmp";

/// In one step, so that a full disk cannot leave a sticky tag or a program cut short.
void write_line_file(const std::string& path, const std::string& line) {
  using Step = WriteFailure::Step;
  const std::optional<WriteFailure> failure = try_write_text_file(path, line + "\n");
  if (!failure) return;
  fatal(failure->error,
        failure->step == Step::open    ? "cannot open %s"
        : failure->step == Step::write ? "writing %s"
                                       : "closing %s",
        path.c_str());
}

/// Even under -n: the server has acted on the one that is gone, and must not get it again.
void keep_notifications(std::span<const std::string_view> lines) {
  const ScopedValue regardless(settings().noexec, false);
  // An empty list removes the file instead of leaving it empty, since notified_a_file reports an
  // empty file as an error.
  if (lines.empty()) {
    if (!unlink_file(notify_file)) error(errno, "cannot remove %s", notify_file);
    return;
  }
  Replacement file(notify_file, notify_sibling);
  if (!file) return error(errno, "cannot write %s", notify_sibling);
  for (const std::string_view line : lines) file.write(concat(line, "\n"));
  // The new contents are finished under the sibling name before commit, so a failed write returns
  // without replacing the pending notifications.
  if (!file.finish()) return error(errno, "cannot write %s", notify_sibling);
  file.commit();
}

void notified_a_file(const std::string& name) {
  const MaybeString pending = open_file(notify_file, Mode::binary).read_all();
  if (!pending) return error(errno, "cannot read %s", notify_file);
  // Must come before lines.front(), which needs at least one line.
  if (pending->empty()) return error("cannot read %s: end of file", notify_file);
  const auto lines = split_lines(*pending);
  // A line is one character, the file name, a tab and the rest. In `Efoo.c<tab>...` the tab is at
  // 6, so the name is the 5 characters from position 1, `foo.c`.
  const auto tab = lines.front().find('\t', 1);
  if (tab == std::string_view::npos) return error("malformed %s file", notify_file);
  const std::string expected(lines.front().substr(1, tab - 1));
  if (name != expected) {
    error("protocol error: notified %s, expected %s", name.c_str(), expected.c_str());
  }
  // Drops the first line even after a mismatch, which is reported but does not stop the work. The
  // remaining lines are views into `pending`, which has to live until they are written.
  keep_notifications(std::span(lines).subspan(1));
}

}  // namespace

/// Reads the repository line in any case, and returns whether it has entered the directory.
bool AdminResponses::enter_unless(bool unwanted, std::string_view directory) {
  if (unwanted || exporting()) {
    connection_.read_line();
    return false;
  }
  directory_.call_in_directory(directory, Subject::directory);
  return true;
}

// True for a directory directly below the root when the root itself is what was checked out: `lib`
// counts, `lib/src` does not. An unset toplevel_repos equals no directory, so the answer is then
// false.
bool AdminResponses::is_zebroot_level(std::string_view directory) const {
  return scope_.toplevel_repos == root().directory && directory.find('/') == std::string_view::npos;
}

void AdminResponses::handle_set_static_directory(std::string_view directory) {
  if (enter_unless(false, directory)) make_static();
}

void AdminResponses::handle_clear_static_directory(std::string_view directory) {
  if (!enter_unless(is_zebroot_level(directory), directory)) return;
  // A file that is already gone is as good as cleared; any other failure is fatal.
  if (!unlink_file(static_file) && errno != ENOENT) {
    fatal(errno, "cannot remove file %s", static_file);
  }
}

void AdminResponses::handle_set_sticky(std::string_view directory) {
  const bool entered = enter_unless(is_zebroot_level(directory), directory);
  // The tag line follows the repository line whether or not the directory was entered, so it is
  // read before that is looked at.
  const std::string line = connection_.read_line();
  if (entered) write_line_file(tag_file, line);
}

void AdminResponses::handle_clear_sticky(std::string_view directory) {
  if (!enter_unless(is_zebroot_level(directory), directory)) return;
  if (!unlink_file(tag_file) && errno != ENOENT) fatal(errno, "cannot remove %s", tag_file);
}

void AdminResponses::handle_template(std::string_view directory) {
  const bool entered = enter_unless(false, directory);
  const std::uint64_t count = connection_.read_count();
  // The contents are already on their way, so exactly `count` bytes must be passed over.
  if (!entered) return connection_.skip(count);
  Replacement file(template_file, {.mode = Mode::binary});
  // If the replacement cannot be opened the contents stay unread, which does not matter because
  // the next line is then fatal.
  if (file) connection_.read_from_server(count, file);
  if (!file || !file.finish()) fatal(errno, "cannot write <%s file>", template_file);
  file.commit();
}

void AdminResponses::handle_set_checkin_prog(std::string_view directory) {
  defer_program(directory, checkin_prog_file);
}

void AdminResponses::handle_set_update_prog(std::string_view directory) {
  defer_program(directory, update_prog_file);
}

// The command is read before the test for an export, to keep the stream in step. The directory is
// the server's choice, so the guard checks it before a path made from it is kept.
void AdminResponses::defer_program(std::string_view directory, const char* file) {
  std::string command = connection_.read_line();
  if (exporting()) return;
  scope_.guard.check(directory);
  programs_.push_back({join_path(tidy_path(directory), file), std::move(command)});
}

void AdminResponses::do_deferred_progs() {
  // Works from the back, so the program that came last is written first, and the list is empty
  // afterwards.
  for (; !programs_.empty(); programs_.pop_back()) {
    write_line_file(programs_.back().path, programs_.back().command);
  }
}

void AdminResponses::handle_notified(std::string_view directory) {
  notified_a_file(directory_.call_in_directory(directory, Subject::notification).file);
}

void AdminResponses::handle_module_expansion(std::string_view path) {
  // Checked on arrival, since client.cpp later uses these paths to pick files to send.
  scope_.guard.check(path);
  expansions_.emplace_back(path);
}

// For `*.gif -k 'b'` the part after the first space is `-k 'b'`: the opening takes 4 characters
// and the closing quote is found at 5. The whole line, pattern included, then goes to the
// wrappers, and a refusal there is reported in the same way.
void AdminResponses::handle_wrapper_rcs_option(std::string_view line) {
  constexpr std::string_view opening = "-k '";
  std::string_view rest = line;
  take_until(rest, " ");
  if (!rest.starts_with(opening) || rest.find('\'', opening.size()) == std::string_view::npos ||
      !scope_.wrappers.wrap_add_valid(line)) {
    error("protocol error: ignoring invalid wrappers %s", std::string(line).c_str());
  }
}

}  // namespace zeb
