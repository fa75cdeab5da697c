/*
 * Gathers into one `vers_ts` what the entry, the command's selection, the RCS file and the disk
 * say about a file, and offers checks on whether the entry's version can be used. The order in
 * `Version_TS` matters: the entry supplies the sticky settings, the selection then overrides them,
 * and only the outcome is resolved to a revision. The working file's stamp is read last, because
 * the step before it may set the file's time.
 */
#include "workdir/version.h"

#include "base/messages.h"
#include "base/settings.h"
#include "platform/filesystem.h"
#include "rcs/keywords.h"
#include "rcs/lookup.h"
#include "rcs/numbers.h"

namespace zeb {
namespace {

/// Takes over the file's entry and, unless they are being reset, the sticky settings.
void read_entry(vers_ts& version, const Entries& entries, const std::string& file) {
  const Entnode* entry = entries.find(file);
  const bool is_file = entry && entry->kind == Entnode::Kind::file;
  if (entry) version.entry = *entry;
  if (is_file) {
    version.entry_version = entry->version;
    version.entry_stamp = entry->timestamp;
    version.conflict = entry->conflict;
  }
  // Resetting drops the sticky options, tag and date, but the version and stamp taken above still
  // stand.
  if (entries.aflag()) return;
  // Unknown options, as an older version could record, give way to the file's own.
  if (entry && is_keyword_option(entry->options)) version.options = entry->options;
  if (is_file) {
    version.tag = entry->tag;
    version.date = entry->date;
  } else if (!entry) {
    // A file without an entry follows its directory's tag or date; the entry of a subdirectory
    // supplies neither.
    version.tag = entries.sticky().tag;
    version.date = entries.sticky().date;
    version.nonbranch = entries.sticky().nonbranch;
  }
}

void apply_selection(vers_ts& version, const Selection& selection, const RcsFile& rcs) {
  // The command's options come first, then those of the entry, then the mode in the RCS file
  // passed in, where `kv` becomes `-kkv`.
  if (!selection.options.empty()) {
    version.options = selection.options;
  } else if (version.options.empty() && rcs && RCS_getexpand(*rcs) &&
             is_keyword_mode(*RCS_getexpand(*rcs))) {
    version.options = "-k" + *RCS_getexpand(*rcs);
  }
  if (selection.tag || selection.date) {
    // Tag and date are replaced as a pair, so a tag from the command also clears a sticky date.
    version.tag = selection.tag;
    version.date = selection.date;
    version.nonbranch = false;
  }
}

void find_repository_revision(vers_ts& version, bool force_tag_match) {
  // `BASE` means the version in the entry, so the RCS file is not searched for it.
  if (version.tag == "BASE") {
    const bool sound = version.entry_version && is_entry_version(*version.entry_version);
    version.revision = version.tag_revision = sound ? version.entry_version : std::nullopt;
    return;
  }
  bool simple_tag = false;
  version.revision = RCS_getversion(
      *version.rcs, {.tag = version.tag, .date = version.date, .force_tag_match = force_tag_match},
      &simple_tag);
  version.tag_revision = version.revision && simple_tag ? version.tag : version.revision;
}

}  // namespace

bool is_entry_version(std::string_view version) {
  if (version == "0") return true;
  // `-1.4` is checked as `1.4`; a branch number is refused either way.
  if (version.starts_with('-')) version.remove_prefix(1);
  return RCS_valid_rev(version) && !is_branch_number(version);
}

bool check_entry_version(const file_context& file, const vers_ts& version) {
  if (!version.entry_version || is_entry_version(*version.entry_version)) return true;
  error("invalid revision number `%s' in the entry for %s", version.entry_version->c_str(),
        file.fullname.c_str());
  return false;
}

bool check_entry_revision(const file_context& file, const vers_ts& version) {
  const MaybeString& entry = version.entry_version;
  // A malformed version passes here, as reporting it is left to `check_entry_version`.
  if (!entry || version.is_added() || !is_entry_version(*entry) || !version.rcs) return true;
  const std::string revision = version.is_removed() ? entry->substr(1) : *entry;
  if (find_revision(*version.rcs, revision)) return true;
  error("revision `%s' in the entry for %s is not in `%s'", revision.c_str(), file.fullname.c_str(),
        version.rcs->path.c_str());
  return false;
}

bool check_entry_comparable(const file_context& file, const vers_ts& version) {
  // A malformed version stops at the first check.
  return check_entry_version(file, version) &&
         (version.is_removed() || check_entry_revision(file, version));
}

Entnode vers_ts::make_entry(const std::string& file, std::string version, std::string stamp) const {
  return {.name = file,
          .version = std::move(version),
          .timestamp = std::move(stamp),
          .options = options,
          .tag = tag,
          .date = date};
}

vers_ts Version_TS(const file_context& file, const Selection& selection, FileTime time) {
  vers_ts version;
  if (file.entries) read_entry(version, *file.entries, file.file);
  apply_selection(version, selection, file.rcs);

  version.rcs = file.rcs;
  // An RCS file that the walk has already parsed is reused.
  if (!version.rcs && !file.repository.empty()) version.rcs = RCS_parse(file.file, file.repository);
  if (version.rcs) find_repository_revision(version, selection.force_tag_match);

  if (time == FileTime::set_to_revision && version.revision && !settings().noexec) {
    const auto made = RCS_getrevtime(*version.rcs, *version.revision);
    if (made) set_file_time(file.file, *made);
  }
  if (file.entries) version.file_stamp = time_stamp(file.file);
  return version;
}

}  // namespace zeb
