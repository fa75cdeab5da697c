/*
 * Takes a log message from the user's editor to the scripts and filters that the administrative
 * files name. do_editor repeats edit_once until a message is saved or the user settles for what
 * there is; each round writes the text, a template and instructions to a temporary file, runs the
 * editor and reads the result back. do_verify hands the text to a script, and Update_Logfile pipes
 * it with a list of changes to filters. A LogMessage keeps its text, last template and script from
 * one directory to the next, so the order of calls matters.
 */
#include "repository/log_message.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "base/messages.h"
#include "base/output.h"
#include "base/settings.h"
#include "platform/clock.h"
#include "platform/filesystem.h"
#include "platform/process.h"
#include "platform/transient.h"
#include "platform/users.h"
#include "repository/admin_files.h"
#include "repository/root.h"

namespace zeb {
namespace {

using Kind = log_change::Kind;

constexpr const char* template_file = "ZEB/Template";

/// Lines that begin with the mark are for the user's eyes, and no part of the message.
constexpr std::string_view editor_mark = "ZEB:";
// Must begin with editor_mark, by which message_in finds the lines to drop. The mark has no space,
// so a line where the user deleted it still goes.
constexpr std::string_view editor_prefix = "ZEB: ";

// Empty text becomes a single newline, which edit_once relies on to recognise a message left
// blank.
std::string as_lines(std::string_view text) {
  return concat(text, text.ends_with('\n') ? "" : "\n");
}

/// The files with one kind of change, in lines of some 70 columns and under their tags.
std::string list_of_files(const ChangeList& changes, Kind kind, std::string_view prefix) {
  constexpr std::size_t tab_width = 8;
  constexpr std::size_t line_width = 70;
  std::string text;
  std::size_t column = 0;
  MaybeString tag;
  for (const auto& [name, change] : changes) {
    if (change.kind != kind) continue;
    // The tag starts out absent, so files without one get no heading at first; "No tag" appears
    // only after files that had a tag.
    if (change.tag != tag) {
      tag = change.tag;
      text += format("%s%-6s%s%s", column > 0 ? "\n" : "", std::string(prefix).c_str(),
                     tag ? "Tag: " : "No tag", c_str(tag));
      // Counts the heading's line as full, which makes the next name start a new one.
      column = line_width;
    }
    // Column 0 means that nothing is written yet. After the tab the column is 8; a name of 30
    // characters takes it to 39, a second still fits since 39 + 30 is 69, and a third wraps. A
    // name too long for any line stays right after the tab, without an empty line before it.
    if (column == 0 || (column > tab_width && column + name.size() > line_width)) {
      text += concat(column > 0 ? "\n" : "", prefix, "\t");
      column = tab_width;
    }
    text += name + " ";
    column += name.size() + 1;
  }
  return text;
}

// Serves both the editor's form, where each line needs the prefix, and the loginfo filters, which
// get none. Changes of kind title are not listed.
void setup_tmpfile(Sink& stream, std::string_view prefix, const ChangeList& changes) {
  constexpr std::array<std::pair<Kind, const char*>, 3> sections = {
      {{Kind::modified, "Modified"}, {Kind::added, "Added"}, {Kind::removed, "Removed"}}};
  for (const auto& [kind, title] : sections) {
    const std::string files = list_of_files(changes, kind, prefix);
    if (!files.empty()) stream.write(concat(prefix, title, " Files:\n", files, "\n"));
  }
}

void write_instructions(Sink& file, const std::string& directory, const ChangeList& changes) {
  const std::string rule = concat(editor_prefix, std::string(70, '-'), "\n");
  const auto paragraph = [&](const auto&... pieces) {
    file.write(concat(editor_prefix, pieces..., "\n", editor_prefix, "\n"));
  };
  file.write(rule);
  paragraph("Enter Log.  Lines beginning with `", editor_mark, "' are removed automatically");
  if (!directory.empty()) paragraph("Committing in ", directory);
  setup_tmpfile(file, editor_prefix, changes);
  file.write(rule);
}

/// The template that a server has left in the working directory.
std::string received_template() {
  File file = File::open(template_file, Mode::binary);
  // Having no template is normal; any other failure to open it ends the program.
  if (!file && errno == ENOENT) return {};
  const MaybeString text = file ? file.read_all() : std::nullopt;
  if (!text) fatal(errno, "cannot read %s", template_file);
  if (!file.close()) error(errno, "cannot close %s", template_file);
  return *text;
}

/// As much as can be read of it.
std::string read_leniently(File file, const std::string& path) {
  const MaybeString text = file.read_all();
  if (!text) error(errno, "warning: cannot read %s", path.c_str());
  if (!file.close()) error(errno, "warning: cannot close %s", path.c_str());
  return text.value_or("");
}

// Nothing if the file is empty or could not be read.
MaybeString message_in(const std::string& path) {
  const std::string text = read_leniently(open_file(path, Mode::text), path);
  if (text.empty()) return std::nullopt;
  std::string message;
  for (std::string_view rest = text; !rest.empty();) {
    // The line with its newline, if it has one. For "ab\ncd" the smaller of 2 and 4, plus 1, gives
    // "ab\n"; then find fails, and 1 + 1 takes all of "cd".
    const std::string_view line = rest.substr(0, std::min(rest.find('\n'), rest.size() - 1) + 1);
    if (!line.starts_with(editor_mark)) message += line;
    rest.remove_prefix(line.size());
  }
  return message;
}

// Includes the nanoseconds, to tell apart two saves within one second. A file without a status
// yields zeros.
std::pair<std::time_t, long> modification_time(const std::string& path) {
  const auto status = file_status(path);
  if (!status) return {};
  return {status->st_mtim.tv_sec, status->st_mtim.tv_nsec};
}

/// The value of the rule for `repository` in an administrative file.
MaybeString program_for(const char* file, const std::string& repository) {
  MaybeString program;
  const auto remember = [&](const std::string& /*repository*/, const std::string& value) {
    program = value;
    return 0;
  };
  Parse_Info(file, repository, remember, AllLines::ignored);
  return program;
}

/// Nothing if the program succeeds; otherwise the error number to report, which may be 0.
std::optional<int> failure_of(const std::string& program, const std::string& path) {
  const int status = run_exec(run_setup(program).run_arg(path), {.ignore_interrupts = true});
  if (status == 0) return std::nullopt;
  // Only -1 comes with an error number; another status is the program's own verdict, for which
  // there is no system error to name.
  return status == -1 ? errno : 0;
}

enum class Choice { proceed, edit, reuse };

Choice ask_about_unchanged_message() {
  for (;;) {
    zeb_output(
        "\nLog message unchanged or not specified\n"
        "a)bort, c)ontinue, e)dit, !)reuse this message unchanged for remaining dirs\n"
        "Action: (continue) ");
    const MaybeString answer = read_answer();
    // Without this the loop would ask for ever once the input has ended.
    if (!answer) {
      error("cannot read from stdin");
      fatal("aborting");
    }
    // An empty answer means continue. Otherwise the first letter decides, in either case, so
    // "Edit" counts as e.
    const char letter = answer->empty() ? 'c' : to_lower(answer->front());
    if (letter == 'a') fatal("aborted by user");
    if (letter == 'c') return Choice::proceed;
    if (letter == 'e') return Choice::edit;
    if (letter == '!') return Choice::reuse;
    zeb_output("Unknown input\n");
  }
}

[[noreturn]] void no_editor() { fatal("no editor defined, must use -e or -m"); }

/// What a loginfo filter's format shows of one change.
std::string title_proc(const ChangeList::Node& node, std::string_view letters) {
  const auto& [name, change] = node;
  if (change.kind == Kind::title) return name;
  Arguments values;
  for (const char letter : letters) {
    std::string& value = values.emplace_back();
    if (letter == 's') value = name;
    // An added file's entry holds only the placeholder "0": it has no old revision yet.
    const bool no_old_revision = change.kind == Kind::added || !change.old_revision;
    if (letter == 'V') value = no_old_revision ? "NONE" : *change.old_revision;
    if (letter == 'v') value = change.new_revision.value_or("NONE");
  }
  return join(values, ',');
}

/// Removes the format that follows a `%` from `rest`, and returns its letters.
std::string_view take_format(std::string_view& rest) {
  if (rest.empty() || rest.starts_with(' ')) {
    error("loginfo: '%%' not followed by formatting character");
    return {};
  }
  const std::string_view first = rest.substr(0, 1);
  rest.remove_prefix(1);
  if (first != "{") return first;
  if (rest.find('}') == std::string_view::npos) error("loginfo: '}' missing");
  return take_until(rest, "}");
}

// Only the first `%` is expanded. The repository's short name and the values of all changes become
// one quoted argument, so that the shell does not split or interpret file names. A filter without
// `%` runs as it stands.
std::string loginfo_command(std::string_view filter, const std::string& repository,
                            const ChangeList& changes) {
  if (filter.find('%') == std::string_view::npos) return std::string(filter);
  const std::string_view start = take_until(filter, "%");
  const std::string_view letters = take_format(filter);
  std::string expansion = Short_Repository(repository);
  // Goes through the list once for each kind, so that titles come first whatever the list's order.
  for (const Kind kind : {Kind::title, Kind::added, Kind::modified, Kind::removed}) {
    for (const auto& node : changes) {
      if (node.data.kind == kind && !letters.empty()) expansion += " " + title_proc(node, letters);
    }
  }
  return concat(start, shell_quote(expansion), filter);
}

std::string shown_working_directory() {
  if (MaybeString directory = xgetwd()) return *directory;
  return format("<cannot get working directory: %s>", std::strerror(errno));
}

}  // namespace

void LogMessage::do_editor(const std::string& directory, const MaybeString& repository,
                           const ChangeList& changes) {
  if (settings().noexec || reuse_) return;
  if (settings().Editor.empty() && !editinfo_editor_) no_editor();
  Choice choice = Choice::edit;
  while (choice == Choice::edit && !edit_once(directory, repository, changes)) {
    choice = ask_about_unchanged_message();
  }
  // After a saved message the choice is still edit, so only an explicit `!` silences the editor
  // for later directories.
  reuse_ = choice == Choice::reuse;
}

/// Returns whether the user saved a message.
bool LogMessage::edit_once(const std::string& directory, const MaybeString& repository,
                           const ChangeList& changes) {
  TemporaryFile file = zeb_temp_name();
  const std::string& path = file.path();
  file.write(as_lines(text_.value_or("")));
  if (const std::string form = template_text(repository); !form.empty()) file.write(as_lines(form));
  write_instructions(file, directory, changes);
  // Closed before the time is set, since a later write would change the time again.
  if (!file.close()) fatal(errno, "%s", path.c_str());

  // Dated back, so that even a save within this tick of the clock shows.
  set_file_time(path, current_time() - 1);
  // Read back rather than assumed, because a file system may store times more coarsely than they
  // were set.
  const auto written = modification_time(path);
  run_editor(path, repository);
  // Kept even if nothing was saved: if the user then continues, this is the message, and another
  // round of editing starts from it.
  text_ = message_in(path);
  const bool saved = modification_time(path) != written;
  if (!file.remove()) error(errno, "warning: cannot remove temp file %s", path.c_str());
  return saved && text_ && *text_ != "\n";
}

std::string LogMessage::template_text(const MaybeString& repository) {
  if (!repository) return received_template();
  std::string text;
  const auto rcsinfo_proc = [&](const std::string& /*repository*/, const std::string& path) {
    // The message so far holds the previous template already.
    if (std::exchange(last_template_, path) == path) return 0;
    File file = File::open(path, Mode::text);
    if (!file) {
      error(errno, "Couldn't open rcsinfo template file %s", path.c_str());
      return 1;
    }
    text += read_leniently(std::move(file), path);
    return 0;
  };
  Parse_Info("rcsinfo", *repository, rcsinfo_proc, AllLines::applied);
  return text;
}

void LogMessage::run_editor(const std::string& path, const MaybeString& repository) {
  const bool has_rules = repository && !root().is_remote();
  // Assigned on each run, so that one directory's editinfo editor is not used for the next.
  editinfo_editor_ = has_rules ? program_for("editinfo", *repository) : std::nullopt;
  const std::string editor = editinfo_editor_.value_or(settings().Editor);
  if (trim_left(editor).empty()) no_editor();
  const auto failure = failure_of(editor, path);
  // An editor from editinfo may reject the message, and its failure ends the program; that of the
  // user's own editor is only a warning.
  if (failure && editinfo_editor_) fatal(*failure, "Logfile verification failed");
  if (failure) error(*failure, "warning: editor session failed");
}

void LogMessage::do_verify(const MaybeString& repository) {
  if (root().is_remote() || settings().noexec) return;
  if (!text_) return zeb_output("No message to verify\n");
  // A directory without a rule of its own leaves the script found for an earlier one in force.
  if (MaybeString script = repository ? program_for("verifymsg", *repository) : std::nullopt) {
    verifymsg_script_ = std::move(script);
  }
  if (!verifymsg_script_) return;

  TemporaryFile file = zeb_temp_name();
  file.write(as_lines(*text_));
  if (!file.close()) fatal(errno, "%s", file.path().c_str());
  if (const auto failure = failure_of(*verifymsg_script_, file.path())) {
    fatal(*failure, "Message verification failed");
  }
}

void Update_Logfile(const std::string& repository, std::string_view message,
                    const ChangeList& changes, const MaybeString& status) {
  if (changes.empty()) return;
  const auto logfile_write = [&](const std::string& /*repository*/, const std::string& filter) {
    const std::string command = loginfo_command(filter, repository, changes);
    auto pipe = run_popen(command, PipeDirection::to_child);
    if (!pipe) {
      // Under -n no filter is expected to run, so a missing pipe is not reported.
      if (!settings().noexec) error("cannot write entry to log filter: %s", command.c_str());
      return 1;
    }
    pipe->print("Update of %s\nIn directory %s:%s\n\n", repository.c_str(), hostname().c_str(),
                shown_working_directory().c_str());
    setup_tmpfile(*pipe, "", changes);
    pipe->write(concat("Log Message:\n", message, "\n"));
    if (status) pipe->write("Status:\n" + *status);
    pipe->close();
    return 0;
  };
  Parse_Info("loginfo", repository, logfile_write, AllLines::applied);
}

}  // namespace zeb
