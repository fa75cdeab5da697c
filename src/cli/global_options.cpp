#include "cli/global_options.h"

#include <array>

#include "base/messages.h"
#include "base/options.h"
#include "base/output.h"
#include "base/settings.h"
#include "cli/command_table.h"
#include "cli/zebrc.h"
#include "platform/users.h"
#include "repository/expand_path.h"

namespace zeb {
namespace {

constexpr const char* version_string = "\nZonal Edition Base (ZEB) 1.9.28";
constexpr const char* config_string = " (client)\n";

constexpr const char* version_notes = R"(
Copyright is held by the authors of ZEB.

ZEB comes without any warranty. It may be copied only on the terms
under which you received it.

Specify the --help option for further information about ZEB
)";

constexpr const char* usg = R"(Usage: %s [zeb-options] command [command-options-and-arguments]
  where zeb-options are -q, -n, etc.
    (specify --help-options for a list of options)
  where command is add, admin, etc.
    (specify --help-commands for a list of commands
     or --help-synonyms for a list of command synonyms)
  where command-options-and-arguments depend on the specific command
    (specify -H followed by a command name for command-specific help)
  Specify --help to receive this message

The Zonal Edition Base (ZEB) is a tool for version control.
For ZEB updates, ask whoever supplied this copy.
For further information, see the manual page zeb(1)
    or the README file that comes with the sources.
)";

constexpr const char* opt_usage = R"(ZEB global options (specified before the command name) are:
    -H           Displays usage information for command.
    -Q           Cause ZEB to be really quiet.
    -q           Cause ZEB to be somewhat quiet.
    -r           Make checked-out files read-only.
    -w           Make checked-out files read-write (default).
    -l           Turn history logging off.
    -n           Do not execute anything that will change the disk.
    -t           Show trace of program execution -- try with -n.
    -v           ZEB version and copyright.
    -b bindir    Find RCS programs in 'bindir'.
    -T tmpdir    Use 'tmpdir' for temporary files.
    -e editor    Use 'editor' for editing log information.
    -d ZEB_root  Overrides $ZEBROOT as the root of the ZEB tree.
    -f           Do not use the ~/.zebrc file.
    -z #         Use compression level '#' for net traffic.
    -a           Authenticate all net traffic.
    -s VAR=VAL   Set ZEB user variable.
)";

enum LongOption { help_commands = 256, help_synonyms, help_options, allow_root };

constexpr std::array<option, 7> long_options = {{
    {"help", no_argument, nullptr, 'H'},
    {"version", no_argument, nullptr, 'v'},
    {"help-commands", no_argument, nullptr, help_commands},
    {"help-synonyms", no_argument, nullptr, help_synonyms},
    {"help-options", no_argument, nullptr, help_options},
    {"allow-root", required_argument, nullptr, allow_root},
    {},
}};

void read_environment(Settings& settings) {
  settings.Tmpdir = environment("TMPDIR").value_or(settings.Tmpdir);
  settings.Editor = default_editor();
  for (const char* name : {"EDITOR", "VISUAL", "ZEBEDITOR"}) {  // The last one that is set wins.
    settings.Editor = environment(name).value_or(settings.Editor);
  }
  if (environment("ZEBREAD")) settings.zebwrite = false;
}

constexpr const char* global_letters = "+Qqrwtnlvb:T:e:d:Hfz:s:xa";

/// Must be known before the options are read, since `~/.zebrc` adds to them. The look knows which
/// options take a value, so that an `f` in a value (`-d/srv/ref`) is not taken for the option.
bool declines_zebrc(const Arguments& words) {
  OptionParser parser(words, global_letters, long_options.data(),
                      OptionParser::Complaints::suppressed);
  while (const int letter = parser.next()) {
    if (letter == 'f') return true;
  }
  return false;
}

int compression_level(const std::string& text) {
  const int level = leading_number(text);
  if (level < 1 || level > 9) fatal("gzip compression level must be between 1 and 9");
  return level;
}

void apply_option(int code, const std::string& value, Settings& settings, Invocation& invocation) {
  switch (code) {
    case 'H': invocation.help = true; break;
    case 'Q': settings.quiet = settings.really_quiet = true; break;
    case 'q': settings.quiet = true; break;
    case 'r': settings.zebwrite = false; break;
    case 'w': settings.zebwrite = true; break;
    case 't': settings.trace = true; break;
    case 'n': settings.noexec = settings.logoff = true; break;
    case 'l': settings.logoff = true; break;
    case 'b': break;  // No RCS programs are needed, wherever they are.
    case 'T':
      settings.Tmpdir = value;
      invocation.export_tmpdir = true;
      break;
    case 'e': settings.Editor = value; break;
    case 'd': invocation.root = value; break;
    case 'f': settings.use_zebrc = false; break;
    case 'z': settings.gzip_level = compression_level(value); break;
    case 's': variable_set(value); break;
    case 'x': settings.zebencrypt = true; break;
    case 'a': settings.zebauthenticate = true; break;
    case allow_root: invocation.allowed_roots.root_allow_add(value); break;
    case help_commands: plain_usage(cmd_usage());
    case help_synonyms: plain_usage(cmd_synonyms());
    case help_options: plain_usage(concat(opt_usage, more_help));
    default: plain_usage(usg);
  }
}

}  // namespace

Invocation parse_global_options(Arguments words) {
  read_environment(settings());
  settings().use_zebrc = !declines_zebrc(words);
  if (settings().use_zebrc) read_zebrc(words, "zeb");

  Invocation invocation;
  invocation.export_tmpdir = !environment("TMPDIR");
  OptionParser parser(std::move(words), global_letters, long_options.data());
  while (const int code = parser.next()) {
    if (code == 'v') {
      zeb_output(concat(version_string, config_string, version_notes));
      invocation.version = true;
      return invocation;
    }
    apply_option(code, parser.value(), settings(), invocation);
  }
  invocation.command_words = parser.operands();
  if (invocation.command_words.empty()) plain_usage(usg);
  return invocation;
}

}  // namespace zeb
