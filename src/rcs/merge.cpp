/*
 * Merges the change between two revisions into a working file, and compares a revision with
 * another or with a working file. Both jobs check the revisions out into memory and hand views of
 * the texts to the engine, so the owners of those texts must outlive the call. The merge touches
 * the working file last, once the engine has succeeded. Helpers build the labels and the argument
 * list for a comparison of two files.
 */
#include "rcs/merge.h"

#include "base/dates.h"
#include "base/messages.h"
#include "base/output.h"
#include "base/settings.h"
#include "platform/filesystem.h"
#include "platform/paths.h"
#include "rcs/checkout.h"
#include "rcs/keywords.h"
#include "rcs/lookup.h"

namespace zeb {
namespace {

std::optional<Bytes> retrieve(rcsnode& rcs, const CheckoutRequest& request) {
  print("retrieving revision %s\n", c_str(request.rev));
  return RCS_checkout_bytes(rcs, request);
}

struct MergeInput {
  std::string number;
  Bytes text;
};

MergeInput retrieve_for_merge(rcsnode& rcs, const std::string& tag, const std::string& options) {
  // With `force_tag_match` off, a tag that the file does not have resolves to the head instead of
  // failing.
  const MaybeString number = RCS_gettag(rcs, tag, false);
  if (!number) fatal("could not find desired version %s in %s", tag.c_str(), rcs.path.c_str());
  auto text = retrieve(rcs, {.rev = number, .tag = tag, .options = options});
  if (!text) {
    zeb_outerr("rcsmerge: co failed\n");
    error_exit();
  }
  return {*number, std::move(*text)};
}

std::optional<Bytes> retrieve_for_diff(rcsnode& rcs, const std::string& rev,
                                       const RcsdiffRequest& request) {
  return retrieve(rcs, {.rev = rev, .options = request.options});
}

// The result only views `text`, which must outlive it. The name looks like `foo.c:1.2`, and a
// revision without a usable time gets time 0.
DiffText revision_side(rcsnode& rcs, const std::string& rev, const Bytes& text) {
  return {.name = concat(working_name(rcs.path), ":", rev),
          .bytes = text.view(),
          .modified = RCS_getrevtime(rcs, rev).value_or(0)};
}

Arguments joined(Arguments first, const Arguments& second) {
  first.insert(first.end(), second.begin(), second.end());
  return first;
}

}  // namespace

std::optional<WorkingFile> read_working_file(const char* program, const std::string& name,
                                             Mode mode) {
  File file = File::open(name, mode);
  // Status and text come from the same open file. A failed open, status or read ends in the one
  // message below.
  const auto status = file ? file.status() : std::nullopt;
  if (MaybeString text = status ? file.read_all() : std::nullopt) {
    return WorkingFile{std::move(*text), *status};
  }
  const ScopedValue<std::string> speaker(settings().program_name, program);
  fperror(standard_error(), errno, "%s", name.c_str());
  return std::nullopt;
}

int RCS_merge(rcsnode& rcs, const MergeRequest& request) {
  const std::string& workfile = request.workfile;
  print("RCS file: %s\n", rcs.path.c_str());
  const MergeInput older = retrieve_for_merge(rcs, request.rev1, request.options);
  const MergeInput yours = retrieve_for_merge(rcs, request.rev2, request.options);
  print("Merging differences between %s and %s into %s\n", older.number.c_str(),
        yours.number.c_str(), workfile.c_str());

  const Mode mode = working_file_mode(rcs, request.options);
  const auto mine = read_working_file("diff3", workfile, mode);
  if (!mine) error_exit();
  // Collected in memory, so trouble in the engine leaves the working file untouched.
  StringSink merged;
  // `older` is the common ancestor: with 1.2 and 1.4, what changed between them is applied to the
  // working text.
  const int result = merge_texts({.name = workfile, .bytes = mine->text},
                                 {.name = older.number, .bytes = older.text.view()},
                                 {.name = yours.number, .bytes = yours.text.view()}, merged);
  if (result == diff_trouble) error_exit();
  // Conflicts are not a failure here: the merged text is still written, and the caller learns of
  // them from the result.
  if (result == diff_different) zeb_outerr("rcsmerge: warning: conflicts during merge\n");
  if (!settings().noexec) {
    // The mask keeps the nine permission bits and drops the file type from `st_mode`.
    replace_working_file(workfile, merged.text(), mode, mine->status.st_mode & 0777);
  }
  return result;
}

int RCS_exec_rcsdiff(rcsnode& rcs, const RcsdiffRequest& request) {
  print("%s\nRCS file: %s\n", std::string(67, '=').c_str(), rcs.path.c_str());
  const auto first = retrieve_for_diff(rcs, request.rev1, request);
  if (!first) return diff_different;
  // `second` is empty both when no second revision was asked for and when its check-out failed, so
  // the next line tests the request as well.
  const auto second = request.rev2 ? retrieve_for_diff(rcs, *request.rev2, request) : std::nullopt;
  if (request.rev2 && !second) return diff_different;
  // Printed only now, so a failed check-out leaves no line that announces a comparison.
  RCS_output_diff_options(request);

  const auto compare_with = [&](const DiffText& to) {
    return diff_texts(joined(request.diff_options, request.labels),
                      revision_side(rcs, request.rev1, *first), to, standard_output());
  };
  if (second) return compare_with(revision_side(rcs, *request.rev2, *second));
  const auto file =
      read_working_file("diff", request.workfile, working_file_mode(rcs, request.options));
  if (!file) return diff_trouble;
  return compare_with(
      {.name = request.workfile, .bytes = file->text, .modified = file->status.st_mtime});
}

void RCS_output_diff_options(const RcsdiffRequest& request) {
  zeb_output("diff");
  for (const std::string& option : request.diff_options) zeb_output(" " + option);
  const std::string second = request.rev2 ? "-r" + *request.rev2 : request.workfile;
  print(" -r%s %s\n", request.rev1.c_str(), second.c_str());
}

std::string make_file_label(const std::string& path, const MaybeString& rev, rcsnode& rcs) {
  const std::string name = last_component(path);
  if (rev) {
    const rcsvers* revision = find_revision(rcs, *rev);
    // The label is `-Lfoo.c`, a tab, the date, a tab and 1.2. A revision that the file lacks
    // leaves the date empty but keeps both tabs.
    return concat("-L", name, "\t", revision ? printable_date(revision->date) : "", "\t", *rev);
  }
  const auto status = file_status(name);
  if (status) return concat("-L", name, "\t", printable_date(date_from_time_t(status->st_mtime)));
  error(errno, "could not get info for `%s'", path.c_str());
  return "-L" + name;
}

int diff_exec(const std::string& file1, const std::string& file2, const Arguments& options,
              const MaybeString& output) {
  // The `--` ends the options, so a file name that begins with a dash is still taken as a name.
  return diff_run(joined(joined({"diff"}, options), {"--", file1, file2}), output);
}

int diff_execv(const std::string& file1, const std::string& file2, const Arguments& labels,
               const Arguments& options, const MaybeString& output) {
  return diff_exec(file1, file2, joined(options, labels), output);
}

}  // namespace zeb
