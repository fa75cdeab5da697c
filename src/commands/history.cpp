// history: its options, its request, and reading the file.
#include "commands/history.h"

#include <algorithm>

#include "base/getdate.h"
#include "base/messages.h"
#include "base/options.h"
#include "client/client.h"
#include "commands/commands.h"
#include "repository/root.h"

namespace zeb {
namespace {

using Report = HistoryOptions::Report;
using Since = HistoryOptions::Since;

constexpr std::string_view history_usg =
    "Usage: %s %s [-report] [-flags] [-options args] [files...]\n\n"
    "   Reports:\n"
    "        -T              Produce report on all TAGs\n"
    "        -c              Committed (Modified) files\n"
    "        -o              Checked out modules\n"
    "        -m <module>     Look for specified module (repeatable)\n"
    "        -x [TOEFWUCGMAR] Extract by record type\n"
    "   Flags:\n"
    "        -a              All users (Default is self)\n"
    "        -e              Everything (same as -x, but all record types)\n"
    "        -l              Last modified (committed or modified report)\n"
    "        -w              Working directory must match\n"
    "   Options:\n"
    "        -D <date>       Since date (Many formats)\n"
    "        -b <str>        Back to record with str in module/file/repos field\n"
    "        -f <file>       Specified file (same as command line) (repeatable)\n"
    "        -n <modulename> In module (repeatable)\n"
    "        -p <repos>      In repository (repeatable)\n"
    "        -r <rev/tag>    Since rev or tag (looks inside RCS files!)\n"
    "        -t <tag>        Since tag record placed in history file (by anyone).\n"
    "        -u <user>       For user name (repeatable)\n"
    "        -z <tz>         Output for time zone <tz> (e.g. -z -0700)\n";

// The four ways to begin a report share one kind and one text, so the last option given wins. An
// earlier option of another kind earns a message, while repeating the same one replaces its text
// silently.
void set_since(HistoryOptions& options, Since since, std::string text, const char* overriding) {
  if (options.since != Since::always && options.since != since) error("%s", overriding);
  options.since = since;
  // Only a date is converted. The other texts stay as typed, since they are looked for in the
  // records or in the RCS files.
  options.since_text = since == Since::date ? Make_Date(text) : std::move(text);
}

// The offset comes from reading 23:00 on the first day of 1970 in the named zone. For "-0700" that
// moment is 108000, and 82800 - 108000 gives -25200, seven hours west. So late an hour keeps the
// moment positive for eastern zones too: "+1400" gives 32400.
void set_zone(HistoryOptions::Zone& zone, const std::string& name) {
  constexpr std::int64_t eleven_at_night = 23 * 60 * 60;
  zone.local = to_lower(name) == "lt";
  if (!zone.local) {
    const auto moment = get_date("1/1/1970 23:00 " + name);
    if (!moment) return error("%s is not a known time zone", name.c_str());
    zone.seconds_east = eleven_at_night - *moment;
  }
  zone.name = name;
}

std::string checked_types(const std::string& letters) {
  const std::size_t stranger = letters.find_first_not_of(all_record_types);
  if (stranger != std::string::npos) fatal("%c is not a valid report type", letters[stranger]);
  return letters;
}

/// Returns the kind of report that the option asks for, if it asks for one.
std::optional<Report> apply_option(HistoryOptions& options, int letter, const std::string& value) {
  // clang-format off
  switch (letter) {
    // plain_usage must not return, or this case would run on into the next one and ask for the tag
    // report.
    case '?': plain_usage(history_usg);
    case 'T': return Report::tags;
    case 'c': return Report::commits;
    case 'o': return Report::checkouts;
    // -e and -x fill the same field and both count as a report, so the two together are refused.
    case 'e': options.extracted_types = all_record_types; return Report::extract;
    case 'x': options.extracted_types = checked_types(value); return Report::extract;
    case 'm':
      options.modules.push_back(value);
      // Each -m adds a module, but only the first returns a report. With -m a -m b the modules are
      // a and b, and the report is counted once, so the command is not refused for asking twice.
      if (options.reported_module) break;
      options.reported_module = value;
      return Report::modules;
    case 'a': options.all_users = true; break;
    case 'l': options.last_entry = true; break;
    case 'w': options.working = true; break;
    case 'f': options.files.push_back(value); break;
    // The star marks the start of a repository directory in a list that otherwise holds parts of
    // names. matches_file and request_history take it off again.
    case 'p': options.files.push_back("*" + value); break;
    case 'n': options.modules.push_back(value); break;
    case 'u': options.users.push_back(value); break;
    case 'X': options.histfile = value; break;
    case 'z': set_zone(options.zone, value); break;
    case 'D': set_since(options, Since::date, value, "date overriding rev/tag/backto"); break;
    case 'b': set_since(options, Since::backto, value, "backto overriding date/rev/tag"); break;
    case 'r': set_since(options, Since::revision, value, "rev overriding date/tag/backto"); break;
    case 't': set_since(options, Since::tag, value, "tag overriding date/marker/file/repos"); break;
  }
  // clang-format on
  return std::nullopt;
}

HistoryOptions parse_history_options(const Arguments& args) {
  if (args.empty()) plain_usage(history_usg);
  OptionParser parser(args, "+Tacelow?D:b:f:m:n:p:r:t:u:x:X:z:");
  HistoryOptions options;
  int report_count = 0;
  while (const int letter = parser.next()) {
    if (const auto report = apply_option(options, letter, parser.value())) {
      options.report = *report;
      ++report_count;
    }
  }
  // -c -c is refused just as -T -c is, since each option that returns a report is counted. With
  // none of them the checkout report stands.
  if (report_count > 1) fatal("Only one report type allowed from: \"-Tcomx\".");
  for (std::string& file : parser.operands()) options.files.push_back(std::move(file));
  return options;
}

int request_history(const HistoryOptions& options) {
  // The options hold one kind of start, so at most one of the calls below gets a text, and the
  // others get an empty optional.
  const auto text_of = [&](Since since) {
    return options.since == since ? MaybeString(options.since_text) : std::nullopt;
  };
  Client client = Client::start_server();
  client.send_flag(options.report == Report::tags, "-T");
  client.send_flag(options.all_users, "-a");
  client.send_flag(options.report == Report::commits, "-c");
  client.send_flag(options.last_entry, "-l");
  client.send_flag(options.report == Report::checkouts, "-o");
  client.send_flag(options.working, "-w");
  client.option_with_arg("-X", options.histfile);
  client.client_senddate(text_of(Since::date));
  client.option_with_arg("-b", text_of(Since::backto));
  for (const std::string& file : options.files) {
    const bool is_repository = file.starts_with('*');
    client.option_with_arg(is_repository ? "-p" : "-f", file.substr(is_repository ? 1 : 0));
  }
  // The module of the first -m is among the modules too, and the server is to hear of it once.
  client.option_with_arg("-m", options.reported_module);
  bool reported = false;
  for (const std::string& module : options.modules) {
    // Only the first equal name is left out: -m a -n a still sends one -n a. Without -m the empty
    // optional equals no name, and every module goes out as -n.
    if (!reported && module == options.reported_module) {
      reported = true;
    } else {
      client.option_with_arg("-n", module);
    }
  }
  client.option_with_arg("-r", text_of(Since::revision));
  client.option_with_arg("-t", text_of(Since::tag));
  for (const std::string& user : options.users) client.option_with_arg("-u", user);
  if (options.report == Report::extract) client.option_with_arg("-x", options.extracted_types);
  client.option_with_arg("-z", options.zone.name);
  return client.finish("history");
}

// Every failure ends the command, so the caller gets a text of at least one byte.
std::string read_history_file(const std::string& path) {
  File file = File::open(path, Mode::binary);
  if (!file) fatal(errno, "cannot open history file: %s", path.c_str());
  if (!file.status()) fatal(errno, "can't stat history file");
  MaybeString contents = file.read_all();
  if (!contents) fatal(errno, "cannot read log file");
  if (contents->empty()) fatal("history file is empty");
  return std::move(*contents);
}

// Where char is signed, bytes from 0x80 up are negative. Without the first comparison they would
// count as less than a space, and letters beyond ASCII in UTF-8 names would be blanked.
constexpr bool is_control(char c) { return (c >= '\0' && c < ' ') || c == '\177'; }

}  // namespace

int history(const Arguments& args) {
  HistoryOptions options = parse_history_options(args);
  if (root().is_remote()) return request_history(options);
  // A module report ignores -w here. A request to a server has already gone out above, with the
  // flag as it was given.
  if (options.report == Report::modules) options.working = false;

  std::string contents = read_history_file(options.histfile.value_or(admin_file_path("history")));
  // The lines are cut before the control characters are replaced, because line feeds become spaces
  // too. The views stay good, as replacing in place neither moves nor resizes the text.
  const std::vector<std::string_view> lines = split_lines(contents);
  // Every user can write to the file, and must not reach another's terminal through it.
  std::ranges::replace_if(contents, is_control, ' ');
  report_hrecs(select_hrecs(lines, options), options);
  return 0;
}

}  // namespace zeb
