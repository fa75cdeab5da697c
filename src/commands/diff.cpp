// diff: working files against revisions, or two revisions against each other.
#include "base/messages.h"
#include "base/options.h"
#include "commands/commands.h"
#include "commands/diff_file.h"
#include "commands/shared.h"
#include "rcs/keywords.h"
#include "repository/root.h"
#include "workdir/wrappers.h"

namespace zeb {
namespace {

constexpr std::string_view diff_usage =
    "Usage: %s %s [-lNR] [rcsdiff-options]\n"
    "    [[-r rev1 | -D date1] [-r rev2 | -D date2]] [files...] \n"
    "\t-l\tLocal directory only, not recursive\n"
    "\t-R\tProcess directories recursively.\n"
    "\t-D d1\tDiff revision for date against working file.\n"
    "\t-D d2\tDiff rev1/date1 against date2.\n"
    "\t-N\tinclude diffs for added and removed files.\n"
    "\t-r rev1\tDiff revision for rev1 against working file.\n"
    "\t-r rev2\tDiff rev1/date1 against rev2.\n"
    "\t--ifdef=arg\tOutput diffs in ifdef format.\n"
    "(consult the documentation for your diff program for rcsdiff-options.\n"
    "The most popular is -c for context diffs but there are many more).\n";

/// The engine's -D, a letter that means a date here.
constexpr int ifdef = 256;

/// The options that reach the engine by their long names. Each has a code of its own, or an
/// ambiguous abbreviation would go unnoticed.
constexpr int by_name = 257;

/// The engine refuses it for every pair of files; here it is refused once, before any work.
constexpr int paginate = by_name + 2;

constexpr option longopts[] = {
    {"ignore-blank-lines", no_argument, nullptr, 'B'},
    {"context", optional_argument, nullptr, by_name},
    {"ifdef", required_argument, nullptr, ifdef},
    {"show-function-line", required_argument, nullptr, 'F'},
    {"speed-large-files", no_argument, nullptr, 'H'},
    {"ignore-matching-lines", required_argument, nullptr, 'I'},
    {"label", required_argument, nullptr, 'L'},
    {"new-file", no_argument, nullptr, 'N'},
    {"initial-tab", no_argument, nullptr, by_name + 1},
    {"width", required_argument, nullptr, 'W'},
    {"text", no_argument, nullptr, 'a'},
    {"ignore-space-change", no_argument, nullptr, 'b'},
    {"minimal", no_argument, nullptr, 'd'},
    {"ed", no_argument, nullptr, 'e'},
    {"forward-ed", no_argument, nullptr, 'f'},
    {"ignore-case", no_argument, nullptr, 'i'},
    {"paginate", no_argument, nullptr, paginate},
    {"rcs", no_argument, nullptr, 'n'},
    {"show-c-function", no_argument, nullptr, 'p'},
    {"brief", no_argument, nullptr, by_name + 3},
    {"report-identical-files", no_argument, nullptr, 's'},
    {"expand-tabs", no_argument, nullptr, 't'},
    {"ignore-all-space", no_argument, nullptr, 'w'},
    {"side-by-side", no_argument, nullptr, by_name + 4},
    {"unified", optional_argument, nullptr, by_name + 5},
    {"left-column", no_argument, nullptr, by_name + 6},
    {"suppress-common-lines", no_argument, nullptr, by_name + 7},
    {"old-line-format", required_argument, nullptr, by_name + 8},
    {"new-line-format", required_argument, nullptr, by_name + 9},
    {"unchanged-line-format", required_argument, nullptr, by_name + 10},
    {"line-format", required_argument, nullptr, by_name + 11},
    {"old-group-format", required_argument, nullptr, by_name + 12},
    {"new-group-format", required_argument, nullptr, by_name + 13},
    {"unchanged-group-format", required_argument, nullptr, by_name + 14},
    {"changed-group-format", required_argument, nullptr, by_name + 15},
    {"horizon-lines", required_argument, nullptr, by_name + 16},
    {"binary", no_argument, nullptr, by_name + 17},
    {},
};

/// Adds the option just read to the engine's `words`.
void pass_on(int code, const OptionParser& parser, Arguments& words) {
  const MaybeString& value = parser.optional_value();
  if (code == ifdef && !value->empty()) {
    words.push_back("-D" + *value);
  } else if (code >= ifdef) {
    words.push_back(concat("--", parser.long_option()->name, value ? "=" + *value : ""));
  } else {
    words.push_back(format("-%c%s", code, c_str(value)));
    // The letter alone would take the next word for its value.
    if (value == "") words.emplace_back();
  }
}

DiffCommandOptions parse_diff_options(const Arguments& args) {
  DiffCommandOptions options;
  CommandOptions parser(args, "+abcdefhilnpstuw0123456789BHNRC:D:F:I:L:U:V:W:k:r:", diff_usage,
                        longopts);
  while (const int code = parser.next(options.local)) {
    if (code == 'r' || code == 'D') {
      options.sides.add(code, parser.value());
    } else if (code == 'N') {
      options.empty_files = true;
    } else if (code == 'k') {
      options.keyword_option = RCS_check_kflag(parser.value());
    } else if (code == 'V') {
      fatal("the -V option is obsolete and should not be used");
    } else if (code == paginate) {
      fatal("This port does not support the --paginate option to diff.");
    } else if (code == 'L' && ++options.labels > 2) {
      error("extra -L arguments ignored");
    } else {
      pass_on(code, parser, options.engine_options);
    }
  }
  options.names = parser.operands();
  return options;
}

int request_diff(const DiffCommandOptions& options) {
  Client client = Client::start_server();
  client.send_flag(options.local, "-l");
  client.send_flag(options.empty_files, "-N");
  for (const std::string& word : options.engine_options) {
    // The server reads these words as we do, and would take -D for a date.
    client.send_arg(word.starts_with("-D") ? "--ifdef=" + word.substr(2) : word);
  }
  client.send_flag(!options.keyword_option.empty(), options.keyword_option);
  options.sides.send(client);
  client.send_file_names(options.names);
  client.send_files(options.names,
                    {.local = options.local, .names_only = options.sides.second.given()});
  return client.finish("diff");
}

}  // namespace

int diff(const Arguments& args) {
  const DiffCommandOptions options = parse_diff_options(args);
  if (root().is_remote()) return request_diff(options);

  options.sides.check_tags({.names = options.names, .local = options.local});
  Wrappers::wrap_setup();  // None applies here, but a faulty one is reported.
  // An earlier revision may hold files that the working copy lacks.
  const bool all_files = options.sides.first.given();
  return start_recursion(
      {.file_proc = [&](file_context& file) { return diff_fileproc(file, options); },
       .dir_enter_proc = announce_if_present("Diffing")},
      {.names = options.names,
       .local = options.local,
       .which = {.repository = all_files, .attic = all_files},
       .lock = WalkLock::read});
}

}  // namespace zeb
