#include "commands/checkin.h"

#include "base/messages.h"
#include "base/output.h"
#include "base/revnum.h"
#include "base/settings.h"
#include "platform/filesystem.h"
#include "platform/paths.h"
#include "platform/signals.h"
#include "platform/transient.h"
#include "rcs/checkin.h"
#include "rcs/checkout.h"
#include "rcs/edits.h"
#include "rcs/keywords.h"
#include "rcs/lookup.h"
#include "rcs/writer.h"
#include "repository/watches.h"
#include "workdir/base_copies.h"

namespace zeb {
namespace {

/// Adds the revision and stores the RCS file. Returns the new number.
MaybeString record_revision(file_context& file, const MaybeString& number, std::string text,
                            const std::string& message) {
  rcsnode& rcs = *file.rcs;
  const std::string former_path = rcs.path;
  // In the Attic, nobody would see a live revision of the trunk.
  if (is_for_trunk(number)) rcs.path = rcs_path(file.repository, file.file);
  MaybeString revision = RCS_add_revision(
      rcs, {.workfile = file.file, .contents = std::move(text), .message = message, .rev = number});
  if (!revision) {
    rcs.path = former_path;
    error("could not check in %s", file.fullname.c_str());
    return std::nullopt;
  }
  if (number) RCS_unlock(rcs, {.quiet = true});
  if (!store_rcs_file(rcs, former_path)) {
    error(errno, "failed to move `%s' out of the attic", former_path.c_str());
    file.rcs = nullptr;
    return std::nullopt;
  }
  zeb_output("done\n");
  return revision;
}

Entnode new_entry(const file_context& file, const commit_item& item, const Snapshot& snapshot) {
  const vers_ts version = Version_TS(file, {.tag = item.change.tag});
  Entnode entry = version.make_entry(file.file, *item.change.new_revision, snapshot.stamp());
  entry.options = without_rcs_version(entry.options);
  // After a commit to one numbered revision of a branch, the file follows that branch.
  if (is_numeric(entry.tag) && !is_for_trunk(entry.tag) && !is_branch_number(*entry.tag)) {
    entry.tag = truncate_revnum(*entry.tag);
  }
  return entry;
}

/// Puts the revision, with its keywords expanded and its date, in place of the working file, and
/// returns what that then holds. Nothing if it would be the same, or if the file has moved on.
std::optional<Snapshot> expand_working_file(const file_context& file, const commit_item& item,
                                            const Snapshot& committed) {
  rcsnode& rcs = *file.rcs;
  const std::string options = without_rcs_version(item.options);
  if (options == "-ko" || options == "-kb") return std::nullopt;
  const std::string& revision = *item.change.new_revision;
  const MaybeString text = RCS_checkout(rcs, {.rev = revision, .options = options});
  if (text && committed.is_of(*text)) return std::nullopt;

  const auto stored = file_status(rcs.path);
  const Mode mode = working_file_mode(rcs, options);
  const mode_t permissions = stored ? stored->st_mode & 0555 : 0444;
  Replacement copy(file.file,
                   {.mode = mode, .permissions = with_access(permissions, Access::writable)});
  if (text && copy) copy.write(*text);
  if (!text || !copy || !copy.finish()) {
    fatal(text ? errno : 0, "failed when checking out new copy of %s", file.fullname.c_str());
  }
  if (const auto made = RCS_getrevtime(rcs, revision)) set_file_time(copy.sibling(), *made);
  Snapshot expanded(time_stamp(copy.sibling()).value_or(""), *text, mode);
  if (!committed.still_in(file.file)) return std::nullopt;
  copy.commit();
  return expanded;
}

}  // namespace

bool is_for_trunk(const MaybeString& revision) { return !revision || numdots(*revision) <= 1; }

bool Checkin(file_context& file, commit_item& item, CommitContext& context) {
  print("Checking in %s;\n", file.fullname.c_str());
  const Mode mode = working_file_mode(*file.rcs);
  std::string stamp = time_stamp(file.file).value_or("");
  std::string text = get_file(file.file, file.file, mode);
  const Snapshot committed(std::move(stamp), text, mode);
  const bool may_have_keywords = text.find('$') != std::string::npos;
  item.change.new_revision = record_revision(file, item.revision, std::move(text), context.message);
  if (!item.change.new_revision) return false;

  // At once, so that the working copy knows of the revision even if the rest fails.
  Entnode entry = new_entry(file, item, committed);
  file.entries->Register(entry);
  const auto expanded =
      may_have_keywords ? expand_working_file(file, item, committed) : std::nullopt;
  if (expanded) {
    entry.timestamp = expanded->stamp();
    file.entries->Register(entry);
  }
  context.late_edits.look_out_for(file.file, expanded.value_or(committed));

  if (!settings().zebwrite || is_watched(*file.attributes, file.file)) {
    xchmod(file.file, Access::read_only);
  }
  context.history.history_write({.type = item.change.kind == log_change::Kind::added ? 'A' : 'M',
                                 .revisions = entry.version,
                                 .name = file.file,
                                 .repository = file.repository});
  mark_up_to_date(file.file);
  return true;
}

bool store_rcs_file(rcsnode& rcs, const std::string& former_path) {
  if (rcs.path == former_path) {
    RCS_rewrite(rcs);
    return true;
  }
  const CriticalSection both_or_neither;
  RCS_rewrite(rcs);
  // The new name must be on the disk before the old one is gone from it.
  File directory = File::open(directory_part(rcs.path), Mode::binary);
  const bool lasting = directory && (directory.sync() || errno == EINVAL);
  if (lasting && unlink_file(former_path)) return true;
  const ScopedValue keep_errno(errno, errno);
  unlink_file(rcs.path);
  return false;
}

}  // namespace zeb
