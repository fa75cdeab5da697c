/*
 * Applies one parsed set of admin options to the RCS file behind each working file.
 * `read_named_files` first swaps the values of -t and -A for the texts they refer to, then
 * `admin_fileproc` handles one file at a time. `apply_options` changes the `rcsnode` in memory,
 * first with the single options and then with the repeatable edits through `apply_edit`, and
 * collects the outcome in an `EditResult`. Only if every step succeeded does `RCS_rewrite` store
 * the node, so a failed edit leaves the file on disk as it was.
 */
#include "commands/admin_file.h"

#include "base/messages.h"
#include "base/output.h"
#include "platform/file.h"
#include "rcs/lookup.h"
#include "rcs/writer.h"
#include "repository/watches.h"

namespace zeb {
namespace {

// Turns an option typed without a value into an absent one, which the RCS calls take as "no
// revision given".
MaybeString unless_empty(std::string_view text) {
  return text.empty() ? std::nullopt : MaybeString(text);
}

/// A value in two parts, as in `name:revision`.
struct Pair {
  std::string before;
  MaybeString after;  ///< Absent if there is no colon.
};

// Splits at the first colon only, so `1.3:fix: typo` gives `1.3` and `fix: typo`. A trailing colon
// gives a present but empty second part, which callers treat differently from an absent one.
Pair split_at_colon(const std::string& text) {
  const auto colon = text.find(':');
  if (colon == std::string::npos) return {.before = text, .after = {}};
  return {.before = text.substr(0, colon), .after = text.substr(colon + 1)};
}

Arguments split_logins(std::string_view text) { return line2argv(text, " ,\t\n"); }

// Each edit below is made in memory, and returns false after a message.

bool undefined_name(const rcsnode& rcs, const std::string& name) {
  error("%s: Symbolic name %s is undefined.", rcs.path.c_str(), name.c_str());
  return false;
}

bool set_default_branch(rcsnode& rcs, const std::string& value) {
  // A number, or an empty value, is passed on as typed. Anything else is taken for a symbolic name
  // and must first resolve to a branch.
  if (value.empty() || starts_with_digit(value)) return RCS_setbranch(rcs, value);
  const MaybeString branch = RCS_whatbranch(rcs, value);
  return branch ? RCS_setbranch(rcs, branch) : undefined_name(rcs, value);
}

bool delete_revisions(rcsnode& rcs, const std::string& value) {
  const RevisionRange range = parse_revision_range(value);
  // An end left open is allowed, but not both: an empty value, `:` and `::` all end in the error
  // below.
  if (range.tag1 || range.tag2) return RCS_delete_revs(rcs, range);
  error("no valid revisions specified in `-o%s' option", value.c_str());
  return false;
}

bool add_logins(rcsnode& rcs, const Arguments& logins) {
  bool added = true;
  // `&=` does not short-circuit, so the logins after a failed one are still tried.
  for (const std::string& login : logins) added &= RCS_addaccess(rcs, login);
  return added;
}

/// -n and -N, of which only the second moves a name.
bool edit_symbol(rcsnode& rcs, const AdminEdit& edit) {
  // Counts as a success despite the message, so the other changes to the file are still stored.
  if (edit.value.empty()) {
    zeb_outerr(format("missing symbolic name after -%c\n", edit.letter));
    return true;
  }
  const auto [name, target] = split_at_colon(edit.value);
  // `-nREL` without a colon deletes the name, while `-nREL:` binds it to the head.
  if (!target) return RCS_deltag(rcs, name) || undefined_name(rcs, name);

  // With -n, a name that exists is refused even if it is already bound to the wanted revision.
  if (const MaybeString bound = translate_symtag(rcs, name); bound && edit.letter == 'n') {
    error("%s: symbolic name %s already bound to %s", rcs.path.c_str(), name.c_str(),
          bound->c_str());
    return false;
  }
  const MaybeString revision =
      target->empty() && rcs.head ? RCS_head(rcs) : RCS_tag2rev(rcs, *target);
  if (!revision) {
    error("%s: Symbolic name or revision %s is undefined", rcs.path.c_str(), target->c_str());
    return false;
  }
  RCS_check_tag(name);
  return RCS_settag(rcs, name, revision);
}

/// Never falls back on the head, where a mistyped number would overwrite what nobody named.
rcsvers* named_revision(rcsnode& rcs, const std::string& name) {
  const MaybeString number = RCS_gettag(rcs, name);
  return number ? find_revision(rcs, *number) : nullptr;
}

bool replace_log(rcsnode& rcs, const std::string& value) {
  // The message may itself contain colons, and may be empty, but the colon after the revision is
  // required.
  const auto [name, message] = split_at_colon(value);
  if (!message) {
    error("%s: -m option lacks revision number", rcs.path.c_str());
    return false;
  }
  rcsvers* revision = named_revision(rcs, name);
  if (!revision) {
    error("%s: no such revision %s", rcs.path.c_str(), name.c_str());
    return false;
  }
  revision->new_log = make_message_rcslegal(*message);
  return true;
}

bool set_state(rcsnode& rcs, const std::string& value) {
  const auto [state, target] = split_at_colon(value);
  // The head is chosen only if there is no colon: `Exp` sets the state of the head, `Exp:1.2` that
  // of 1.2, and `Exp:` looks up an empty name.
  const std::string name = target.value_or(rcs.head.value_or(""));
  rcsvers* revision = named_revision(rcs, name);
  if (!revision) {
    error("%s: can't set state of nonexisting revision %s", rcs.path.c_str(), name.c_str());
    return false;
  }
  if (!check_state(state)) return false;
  revision->state = state;
  return true;
}

/// What the edits of one file have come to.
struct EditResult {
  bool succeeded = true;
  bool broke_lock = false;
};

EditResult apply_edit(rcsnode& rcs, const AdminEdit& edit) {
  switch (edit.letter) {
    // The value is by now the list that `access_list_of` joined with spaces, not the file name
    // that was typed.
    case 'A': return {add_logins(rcs, line2argv(edit.value))};
    case 'a': return {add_logins(rcs, split_logins(edit.value))};
    case 'e':
      // The outcome of a removal is not looked at, so -e cannot make the file fail.
      for (const std::string& login : split_logins(edit.value)) RCS_delaccess(rcs, login);
      return {};
    case 'l': return {RCS_lock(rcs, {.rev = unless_empty(edit.value)})};
    case 'u': {
      const Unlocked outcome = RCS_unlock(rcs, {.rev = unless_empty(edit.value)});
      return {outcome != Unlocked::failed, outcome == Unlocked::broke_lock};
    }
    case 'm': return {replace_log(rcs, edit.value)};
    case 's': return {set_state(rcs, edit.value)};
    // Takes -n and -N, and also any letter without a case above.
    default: return {edit_symbol(rcs, edit)};
  }
}

/// Goes on after a failure, so that the user hears of all of them at once.
EditResult apply_options(rcsnode& rcs, const admin_data& data) {
  EditResult result;
  // These run in this fixed order and before all the edits, wherever they stood on the command
  // line.
  if (data.branch) result.succeeded &= set_default_branch(rcs, *data.branch);
  if (data.comment) rcs.comment = data.comment;
  if (data.strict_locks) rcs.strict_locks = *data.strict_locks;
  if (data.delete_revisions) result.succeeded &= delete_revisions(rcs, *data.delete_revisions);
  if (data.description) rcs.desc = *data.description;
  if (data.keyword_mode) rcs.expand = data.keyword_mode;
  for (const AdminEdit& edit : data.edits) {
    const EditResult step = apply_edit(rcs, edit);
    // One failure keeps `succeeded` false, and one broken lock keeps `broke_lock` true, whatever
    // the later steps return.
    result.succeeded &= step.succeeded;
    result.broke_lock |= step.broke_lock;
  }
  return result;
}

/// The value of -t is a minus sign and the text, or a file's name, or empty for standard input.
std::string description_text(const std::string& value) {
  if (value.starts_with('-')) return value.substr(1);
  const MaybeString path = unless_empty(value);
  return get_file(path, path.value_or("standard input"), Mode::text);
}

std::string access_list_of(const std::string& path) {
  const RcsFile other = RCS_parsercsfile(path);
  if (!other) fatal("cannot continue");
  std::string logins;
  for (const std::string& login : RCS_getaccess(*other)) logins += login + " ";
  return logins;
}

}  // namespace

// `1.2` gives both ends as 1.2, and `1.2:` leaves the second open. For `1.2::1.5` the split leaves
// `:1.5`, whose leading colon marks the range as exclusive and is then dropped.
RevisionRange parse_revision_range(std::string_view text) {
  const auto [first, rest] = split_at_colon(std::string(text));
  if (!rest) return {.tag1 = unless_empty(first), .tag2 = unless_empty(first)};
  const bool exclusive = rest->starts_with(':');
  return {.tag1 = unless_empty(first),
          .tag2 = unless_empty(rest->substr(exclusive ? 1 : 0)),
          .inclusive = !exclusive};
}

// Must run exactly once before the files are visited: a second pass would take the description for
// a file name, and the logins for a path.
admin_data read_named_files(admin_data data) {
  if (data.description) data.description = description_text(*data.description);
  for (AdminEdit& edit : data.edits) {
    if (edit.letter == 'A') edit.value = access_list_of(edit.value);
  }
  return data;
}

int admin_fileproc(const file_context& file, const admin_data& data) {
  const Entnode* entry = file.entries ? file.entries->find(file.file) : nullptr;
  // Files without an entry, and entries for directories, are passed over without a message or an
  // error.
  if (!entry || entry->kind != Entnode::Kind::file) return 0;
  // Version `0` marks an added file that has yet to be committed. It is reported, but does not add
  // to the error count.
  if (entry->version == "0") {
    error("cannot admin newly added file `%s'", file.file.c_str());
    return 0;
  }
  if (!file.rcs) {
    error("cannot find revision control file for %s", file.fullname.c_str());
    return 1;
  }
  rcsnode& rcs = *file.rcs;
  RCS_reparsercsfile(rcs);
  if (!data.quiet) print("RCS file: %s\n", rcs.path.c_str());

  const EditResult result = apply_options(rcs, data);
  if (!result.succeeded) {
    error("cannot modify RCS file for `%s'", file.file.c_str());
    return 1;
  }
  RCS_rewrite(rcs);
  // Sent only after the rewrite, so that nobody is told of a broken lock that is still in the
  // stored file.
  if (result.broke_lock) {
    notify_do(*file.attributes, file.repository, {.type = 'C', .file = file.file});
  }
  if (!data.quiet) zeb_output("done\n");
  return 0;
}

}  // namespace zeb
