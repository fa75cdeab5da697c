/*
 * Takes the raw words of a command line through to the return value of one command's handler.
 * run_command_line splits off the global options, looks the command up, settles the repository
 * root and the directories, and then calls the handler. The steps share the global settings and
 * the current root, so their order matters: the access check needs the root, and the messages need
 * the command name. Fatal errors leave as exceptions, while a caught signal ends the process
 * inside main_cleanup.
 */
#include "cli/startup.h"

#include <unistd.h>

#include <array>
#include <csignal>
#include <cstdlib>

#include "base/messages.h"
#include "base/settings.h"
#include "cli/command_table.h"
#include "cli/global_options.h"
#include "cli/zebrc.h"
#include "platform/clock.h"
#include "platform/filesystem.h"
#include "platform/paths.h"
#include "platform/signals.h"
#include "platform/users.h"
#include "repository/admin_files.h"
#include "repository/layout.h"
#include "repository/locks.h"
#include "repository/root.h"

namespace zeb {
namespace {

// Serves both catch_signals, which registers the handlers, and main_cleanup, which looks up the
// name to print, so a signal added here is both caught and named.
constexpr std::array<std::pair<int, std::string_view>, 5> caught_signals = {{
    {SIGHUP, "hangup"},
    {SIGINT, "interrupt"},
    {SIGQUIT, "quit"},
    {SIGPIPE, "broken pipe"},
    {SIGTERM, "termination"},
}};

/// Ends the program as a fatal error would, with async-signal-safe calls only.
void main_cleanup(int signal) {
  const auto say = [](std::string_view text) { block_write(STDERR_FILENO, text); };
  // For a program name of zeb, a command name of update and SIGINT, the pieces join to `zeb
  // [update aborted]: received interrupt signal`.
  say(settings().program_name);
  say(" [");
  say(settings().command_name);
  say(" aborted]: received ");
  for (const auto& [number, name] : caught_signals) {
    if (number == signal) say(name);
  }
  say(" signal\n");
  outwait_recorded_stamps();
  // Runs no destructors or atexit functions, which could touch state that the signal interrupted
  // halfway.
  std::_Exit(EXIT_FAILURE);
}

void catch_signals() {
  for (const auto& [signal, name] : caught_signals) {
    // main_cleanup ends the process, so a handler that was due after it would not run. Keep this
    // in mind when changing the order of these two calls.
    SIG_register(signal, main_cleanup);
    SIG_register(signal, Lock_Cleanup);
  }
}

// The typed word is the command name until the lookup succeeds; then the table's own name replaces
// it, so that a synonym goes by one name in later tests. plain_usage must not return, as the
// pointer is dereferenced right after it.
const command_row& choose_command(const std::string& word) {
  settings().command_name = word;
  const command_row* command = find_command(word);
  if (!command) plain_usage(cmd_usage());
  settings().command_name = command->name;
  if (word == "rlog") {
    error("warning: the rlog command is deprecated");
    error("use the synonymous log command instead");
  }
  return *command;
}

// An unset ZEBUMASK leaves the setting alone, but one that is set and empty passes the digit test
// and gives a mask of 0.
void read_repository_umask() {
  const MaybeString text = environment("ZEBUMASK");
  if (!text) return;
  if (text->find_first_not_of("01234567") != std::string::npos) {
    fatal("invalid umask value in %s (%s)", "ZEBUMASK", text->c_str());
  }
  mode_t mask = 0;
  // Masking at each step keeps the last three octal digits and rules out overflow: 1022 goes
  // through 1, 010 and 0102 to 022.
  for (const char digit : *text) mask = (mask * 8 + static_cast<mode_t>(digit - '0')) & 0777;
  settings().zebumask = mask;
}

// fatal throws, so the text is known to exist once the first check is passed, and to be non-empty
// once the second is.
Root usable_root(const MaybeString& text) {
  if (!text) {
    error("No ZEBROOT specified!  Please use the `-d' option");
    fatal("or set the %s environment variable.", "ZEBROOT");
  }
  if (text->empty()) {
    error("ZEBROOT is set but empty!  Make sure that the");
    error("specification of ZEBROOT is legal, either via the");
    error("`-d' option, the %s environment variable, or the", "ZEBROOT");
    fatal("ZEB/Root file (if any).");
  }
  std::optional<Root> root = parse_zebroot(*text);
  if (!root) fatal("Bad ZEBROOT.");
  return std::move(*root);
}

/// Sets the root from -d, or else `ZEB/Root`, or else the environment.
/// Returns whether `ZEB/Root` is to record it once the command has run.
bool choose_root(const MaybeString& given, const CommandAttributes& attributes) {
  const MaybeString recorded = attributes.uses_root_file ? Name_Root("", "") : std::nullopt;
  const MaybeString& explicit_root = given ? given : recorded;
  set_root(usable_root(explicit_root ? explicit_root : environment("ZEBROOT")));
  // Done after usable_root has accepted the text, so a bad root does not reach the environment. A
  // root that came from the environment needs no copying back.
  if (explicit_root) set_environment("ZEBROOT", *explicit_root);
  // Without a recorded root there is nothing to rewrite, and a -d that repeats the recorded text
  // changes nothing either.
  return given && recorded && given != recorded && attributes.may_rewrite_root &&
         !environment("ZEB_IGNORE_REMOTE_ROOT");
}

void check_repository_access() {
  const std::string directory = join_path(root().directory, admin_module);
  // init is let through, since it may run before the directory exists.
  if (!isaccessible(directory, R_OK | X_OK) && settings().command_name != "init") {
    fatal(errno, "%s", directory.c_str());
  }
  const std::string history = admin_file_path("history");
  // Refused before anything is done, rather than at the first record.
  if (!settings().logoff && islink(history)) {
    fatal(ELOOP, "cannot open history file: %s", history.c_str());
  }
  if (!isaccessible(history, R_OK | W_OK)) {
    // Saved at once, because isfile and error may change errno before it is reported. A history
    // file that does not exist is no failure.
    const int reason = errno;
    if (!isfile(history)) return;
    error("Sorry, you don't have read/write access to the history file");
    fatal(reason, "%s", history.c_str());
  }
}

/// Child programs see the temporary directory of -T, or the one they would have seen anyway.
void settle_directories(bool export_tmpdir) {
  const MaybeString current = xgetwd();
  if (!current) fatal(errno, "cannot get working directory");
  settings().CurDir = *current;
  if (settings().Tmpdir.empty()) settings().Tmpdir = "/tmp";
  if (export_tmpdir) set_environment("TMPDIR", settings().Tmpdir);
}

/// The handler, which may wander, and then back to where the program started.
int run_handler(const command_row& command, const Arguments& words, bool record_root) {
  if (!record_root) return command.handler(words);
  const saved_dir start;
  const int errors = command.handler(words);
  // Both the test for the administrative directory and Create_Root work relative to the current
  // directory, so the return must come first. A handler that reports errors still gets the root
  // recorded; one that throws does not.
  start.restore_cwd();
  if (isdir(admin_dir)) Create_Root("", root().original);
  return errors;
}

}  // namespace

int run_command_line(Arguments words) {
  // A program can be started with no arguments at all, not even its own name, and the lines below
  // need a first word.
  if (words.empty()) words.push_back(settings().program_name);
  settings().program_path = words.front();
  settings().program_name = last_component(words.front());

  Invocation invocation = parse_global_options(std::move(words));
  if (invocation.version) return 0;
  const command_row& command = choose_command(invocation.command_words.front());
  // Usage is shown before the root is chosen, so asking for help works without any repository.
  if (invocation.help) return command.handler({});

  read_repository_umask();
  const bool record_root = choose_root(invocation.root, lookup_command_attribute(command.name));
  if (!root().is_remote()) check_repository_access();
  settle_directories(invocation.export_tmpdir);
  catch_signals();
  if (settings().use_zebrc) read_zebrc(invocation.command_words, command.name);
  if (!root().is_remote()) parse_config();
  return run_handler(command, invocation.command_words, record_root);
}

}  // namespace zeb
