/*
 * Writes the first RCS file for a working file, in the order that the format demands: admin part,
 * revision headers, description, then the log and text of each revision. The values are checked
 * and the working text is read before the lock file is taken, and the new file is put in place
 * only after a complete write. The same comment leader, permissions and strict locking go into the
 * node that stands for a file not yet written.
 */
#include "rcs/new_file.h"

#include <algorithm>
#include <array>

#include "base/dates.h"
#include "base/messages.h"
#include "base/settings.h"
#include "platform/clock.h"
#include "platform/filesystem.h"
#include "platform/transient.h"
#include "platform/users.h"
#include "rcs/keywords.h"
#include "rcs/numbers.h"
#include "rcs/writer.h"

namespace zeb {
namespace {

struct CommentStyle {
  std::string_view leader;
  std::string_view suffixes;  ///< Each between blanks.
};

constexpr std::string_view default_leader = "# ";

// Suffixes are in lower case, since `get_comment` lowers the one it looks for. The blanks at both
// ends of a list matter: the search includes them, so `c` does not match within `cc`. The first
// row that matches wins.
constexpr auto comtable = std::to_array<CommentStyle>({
    {"-- ", " a ada adb ads body spec "},
    {";; ", " asm mac "},
    {"' ", " bas frm "},
    {":: ", " bat cmd "},
    {" * ", " c cs dlg h l p pas rc y ye yr "},
    {"// ", " c++ cc cpp cxx m hh hpp hxx "},
    {";;; ", " cl "},
    {"c ", " cmf f for "},
    {"% ", " epsf epsi ps psw pswm red sl tex "},
    {"; ", " el ml "},
    {".\\\" ", " me mm ms man 1 2 3 4 5 6 7 8 9 "},
});

struct stat workfile_status(const NewRcsFile& file) {
  const auto status = file_status(file.workfile);
  if (!status) fatal(errno, "cannot lstat %s", file.workfile.c_str());
  return *status;
}

/// Everybody may do what the working file's owner may, except write.
mode_t repository_permissions(mode_t working) {
  // The owner's bits are copied to group and others, then write is masked off: 0640 gives 0666 and
  // so 0444, 0750 gives 0777 and so 0555, less what `zebumask` removes.
  const mode_t owner = working & S_IRWXU;
  return (working | owner >> 3 | owner >> 6) & 0555 & ~settings().zebumask;
}

/// Prints a message about a file, and logs it. Always false.
bool report(const NewRcsFile& file, int errnum, const char* what, const std::string& name) {
  if (file.log) fperror(*file.log, errnum, "ERROR: cannot %s file %s", what, name.c_str());
  error(errnum, "ERROR: cannot %s file %s", what, name.c_str());
  return false;
}

bool report_write_error(const NewRcsFile& file, int errnum) {
  report(file, errnum, "write", file.path);
  if (errnum != ENOSPC) return false;
  constexpr const char* no_space = "ERROR: out of space - aborting";
  // Logged before `fatal`, which does not return.
  if (file.log) fperror(*file.log, 0, no_space);
  fatal(no_space);
}

bool check_keyword_mode(const MaybeString& mode) {
  if (!mode || is_keyword_mode(*mode)) return true;
  error("invalid keyword mode `%s'", mode->c_str());
  return false;
}

bool check_values(const NewRcsFile& file) {
  if (!check_keyword_mode(file.keyword_mode)) return false;
  // The author is written only into revision headers, so it is checked only when there is a head.
  if (file.head && !(check_revision(*file.head) && check_author(getcaller()))) return false;
  return !file.vendor || (check_revision(file.vendor->number) && check_symbol(file.vendor->tag) &&
                          std::ranges::all_of(file.vendor->release_tags, check_symbol));
}

void put_admin(const NewRcsFile& file, Sink& out) {
  out.print("head     %s;\n", c_str(file.head));
  if (file.vendor) out.print("branch   %s;\n", file.vendor->number.c_str());
  out.write("access   ;\nsymbols  ");
  if (const auto& vendor = file.vendor) {
    for (auto tag = vendor->release_tags.rbegin(); tag != vendor->release_tags.rend(); ++tag) {
      out.write(concat(*tag, ":", vendor->number, ".1 "));
    }
    out.write(concat(vendor->tag, ":", vendor->number));
  }
  out.write(";\nlocks    ; strict;\n");
  put_phrase("comment  ", get_comment(file.workfile), out);
  if (file.keyword_mode) put_phrase("expand   ", *file.keyword_mode, out);
  out.write("\n");
}

void put_headers(const NewRcsFile& file, std::time_t time, Sink& out) {
  const std::string facts =
      concat("date     ", date_from_time_t(time), ";  author ", getcaller(), ";  state Exp;\n");
  out.write(concat("\n", *file.head, "\n", facts, "branches"));
  // The trunk revision names the vendor's first revision as a branch; `first_on_branch` finds the
  // branch by this link.
  if (file.vendor) out.write(concat(" ", file.vendor->number, ".1"));
  out.write(";\nnext     ;\n");
  if (file.vendor) {
    out.write(concat("\n", file.vendor->number, ".1\n", facts, "branches ;\nnext     ;\n\n"));
  }
}

void put_text(std::string_view version, std::string_view log, std::string_view text, Sink& out) {
  out.write(concat("\n", version, "\nlog\n@"));
  // In the RCS format an @ ends the string unless it is doubled, so both log and text go through
  // `expand_at_signs`.
  expand_at_signs(log, out);
  out.write("@\ntext\n@");
  expand_at_signs(text, out);
  out.write("@\n");
}

void put_file(const NewRcsFile& file, std::string_view text, std::time_t time, Sink& out) {
  put_admin(file, out);
  if (file.head) put_headers(file, time, out);
  out.write("\ndesc\n@");
  expand_at_signs(file.description, out);
  out.write("@\n\n\n");
  if (!file.head) return;
  put_text(*file.head, file.vendor ? "Initial revision\n" : file.message, text, out);
  out.write("\n");
  // A branch revision is stored as edits to the one before it, so an empty text means the same
  // content as the trunk revision. The caller's message goes here, while the trunk gets a fixed
  // one.
  if (file.vendor) put_text(file.vendor->number + ".1", file.message, "", out);
}

}  // namespace

bool add_rcs_file(const NewRcsFile& file) {
  // Under -n even the checks are skipped, so success here says nothing about the values.
  if (settings().noexec) return true;
  if (!check_values(file)) return report(file, 0, "write", file.path);

  const struct stat status = workfile_status(file);
  File source = File::open(file.workfile, file.keyword_mode == "b" ? Mode::binary : Mode::text);
  if (!source) return report(file, errno, "read", file.workfile);
  const MaybeString text = file.head ? source.read_all() : "";
  if (!text) fatal(errno, "cannot read file %s for copying", file.workfile.c_str());
  if (!source.close()) error(errno, "cannot close %s", file.workfile.c_str());

  Replacement out(file.path, rcs_lockfilename(file.path),
                  {.mode = Mode::binary,
                   .permissions = repository_permissions(status.st_mode),
                   .exclusive = true,
                   .durable = file.durable});
  if (!out && errno == EEXIST) error(errno, "could not open lock file `%s'", out.sibling().c_str());
  if (!out) return report_write_error(file, errno);
  // Nobody can create the file while we have its lock file.
  if (!file.replace && isfile(file.path)) return report_write_error(file, EEXIST);
  put_file(file, *text, file.use_file_modtime ? status.st_mtime : current_time(), out);
  // Write errors have to show up here, before `commit` puts the file in place.
  if (!out.finish()) return report_write_error(file, errno);
  out.commit();
  return true;
}

RcsFile new_rcs_node(const NewRcsFile& file) {
  auto rcs = std::make_shared<rcsnode>();
  rcs->path = file.path;
  rcs->expand = file.keyword_mode;
  rcs->strict_locks = true;
  rcs->comment = get_comment(file.workfile);
  rcs->desc = file.description;
  rcs->permissions = repository_permissions(workfile_status(file).st_mode);
  return rcs;
}

std::string_view get_comment(std::string_view name) {
  const auto dot = name.rfind('.');
  // A suffix with a blank must not reach the search, where that of `x.c cs` would match two
  // neighbouring entries at once.
  if (dot == std::string_view::npos || name.find(' ', dot) != std::string_view::npos) {
    return default_leader;
  }
  // `Foo.CC` is looked up as `cc` between blanks. A name that ends in a dot gives two blanks in a
  // row, which the table does not contain.
  const std::string suffix = concat(" ", to_lower(name.substr(dot + 1)), " ");
  for (const auto& [leader, suffixes] : comtable) {
    if (suffixes.find(suffix) != std::string_view::npos) return leader;
  }
  return default_leader;
}

}  // namespace zeb
