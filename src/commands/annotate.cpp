// annotate: each line of a file behind the revision that introduced it.
#include "base/getdate.h"
#include "base/options.h"
#include "base/output.h"
#include "client/client.h"
#include "commands/commands.h"
#include "rcs/deltas.h"
#include "rcs/lookup.h"
#include "repository/root.h"
#include "workdir/walker.h"

namespace zeb {
namespace {

constexpr std::string_view annotate_usage =
    "Usage: %s %s [-lRf] [-r rev|-D date] [files...]\n"
    "\t-l\tLocal directory only, no recursion.\n"
    "\t-R\tProcess directories recursively.\n"
    "\t-f\tUse head revision if tag/date not found.\n"
    "\t-r rev\tAnnotate file as of specified revision/tag.\n"
    "\t-D date\tAnnotate file as of specified date.\n";

struct AnnotateOptions {
  bool local = false;
  RevisionQuery revision = {};
  Arguments names = {};
};

// `next` is handed `local` by reference, and the loop itself does nothing for -l and -R. A
// repeated -r or -D replaces the earlier value, but one of each may stand together in the query.
AnnotateOptions parse_annotate_options(const Arguments& args) {
  AnnotateOptions options;
  CommandOptions parser(args, "+lr:D:fR", annotate_usage);
  while (const int letter = parser.next(options.local)) {
    if (letter == 'f') options.revision.force_tag_match = false;
    if (letter == 'r') options.revision.tag = parser.value();
    if (letter == 'D') options.revision.date = Make_Date(parser.value());
  }
  options.names = parser.operands();
  return options;
}

// Sends the server the same choices as options, then the names and the state of the files, before
// the command itself is issued by `finish`. The -f flag is the inverse of `force_tag_match`.
int request_annotate(const AnnotateOptions& options) {
  Client client = Client::start_server();
  client.send_flag(options.local, "-l");
  client.send_flag(!options.revision.force_tag_match, "-f");
  client.option_with_arg("-r", options.revision.tag);
  client.client_senddate(options.revision.date);
  client.send_file_names(options.names);
  client.send_files(options.names, {.local = options.local, .names_only = true});
  return client.finish("annotate");
}

// Having no RCS file counts as an error, but a file without the wanted revision is skipped
// silently and returns 0. The heading goes out through `zeb_outerr`, apart from the annotated
// lines on standard output, so that those can be redirected alone.
int annotate_fileproc(const file_context& file, const RevisionQuery& query) {
  if (!file.rcs) return 1;
  if (const MaybeString revision = RCS_getversion(*file.rcs, query)) {
    zeb_outerr(concat("Annotations for ", file.fullname, "\n***************\n"));
    RCS_annotate(*file.rcs, *revision, standard_output());
  }
  return 0;
}

}  // namespace

int annotate(const Arguments& args) {
  const AnnotateOptions options = parse_annotate_options(args);
  if (root().is_remote()) return request_annotate(options);
  // `parse_rcs` is what fills `file.rcs` for the callback. The lambda may hold `options` by
  // reference, since the walk ends before this function returns.
  return start_recursion(
      {.file_proc = [&](file_context& file) { return annotate_fileproc(file, options.revision); }},
      {.names = options.names, .local = options.local, .lock = WalkLock::read, .parse_rcs = true});
}

}  // namespace zeb
