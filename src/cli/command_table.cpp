#include "cli/command_table.h"

#include <algorithm>
#include <array>
#include <vector>

#include "commands/commands.h"

namespace zeb {
namespace {

constexpr auto cmds = std::to_array<command_row>({
    {"add", "ad", "new", add, "Add a new file/directory to the repository"},
    {"admin", "adm", "rcs", admin, "Administration front end for rcs"},
    {"annotate", "ann", "", annotate, "Show last revision where each line was modified"},
    {"checkout", "co", "get", checkout, "Checkout sources for editing"},
    {"commit", "ci", "com", commit, "Check files into the repository"},
    {"diff", "di", "dif", diff, "Show differences between revisions"},
    {"edit", "", "", edit, "Get ready to edit a watched file"},
    {"editors", "", "", editors, "See who is editing a watched file"},
    {"export", "exp", "ex", checkout, "Export sources from ZEB, similar to checkout"},
    {"history", "hi", "his", history, "Show repository access history"},
    {"import", "im", "imp", import, "Import sources into ZEB, using vendor branches"},
    {"init", "", "", init, "Create a ZEB repository if it doesn't exist"},
    {"log", "lo", "rlog", zeblog, "Print out history information for files"},
    {"login", "logon", "lgn", login, "Prompt for password for authenticating server."},
    {"logout", "", "", logout, "Removes entry in .zebpass for remote repository."},
    {"rdiff", "patch", "pa", patch, "Create 'patch' format diffs between releases"},
    {"release", "re", "rel", release, "Indicate that a Module is no longer in use"},
    {"remove", "rm", "delete", zebremove, "Remove an entry from the repository"},
    {"status", "st", "stat", zebstatus, "Display status information on checked out files"},
    {"rtag", "rt", "rfreeze", rtag, "Add a symbolic tag to a module"},
    {"tag", "ta", "freeze", zebtag, "Add a symbolic tag to checked out version of files"},
    {"unedit", "", "", unedit, "Undo an edit command"},
    {"update", "up", "upd", update, "Bring work tree in sync with repository"},
    {"watch", "", "", watch, "Set watches"},
    {"watchers", "", "", watchers, "See who is watching a file"},
});

}  // namespace

const command_row* find_command(std::string_view word) {
  if (word.empty()) return nullptr;
  for (const command_row& row : cmds) {
    if (word == row.name || word == row.first_nickname || word == row.second_nickname) return &row;
  }
  return nullptr;
}

CommandAttributes lookup_command_attribute(std::string_view name) {
  constexpr std::array leave_root_file = {"checkout", "init",    "login", "logout",
                                          "rdiff",    "release", "rtag"};
  return {.uses_root_file = name != "import",
          .may_rewrite_root = std::ranges::find(leave_root_file, name) == leave_root_file.end()};
}

std::string cmd_usage() {
  std::vector<std::string> lines;
  for (const command_row& row : cmds) {
    lines.push_back(format("        %-12s %s\n", row.name, row.summary));
  }
  std::ranges::sort(lines);
  std::string text = "ZEB commands are:\n";
  for (const std::string& line : lines) text += line;
  return text + more_help;
}

std::string cmd_synonyms() {
  std::string text = "ZEB command synonyms are:\n";
  for (const command_row& row : cmds) {
    if (*row.first_nickname == '\0') continue;
    text += format("        %-12s %s %s\n", row.name, row.first_nickname, row.second_nickname);
  }
  return text + more_help;
}

}  // namespace zeb
