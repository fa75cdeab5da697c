#include "rcs/writer.h"

#include <algorithm>

#include "base/messages.h"
#include "base/settings.h"
#include "platform/filesystem.h"
#include "platform/paths.h"
#include "platform/transient.h"
#include "rcs/delta_store.h"
#include "rcs/lookup.h"

namespace zeb {
namespace {

/// Whether the text would break out of a value that is not an at-string.
bool breaks_value(std::string_view text) {
  return std::ranges::any_of(text, [](char c) { return c == ';' || c == '@'; });
}

bool check_value(const std::string& text) {
  if (breaks_value(text)) error("invalid value `%s'", text.c_str());
  return !breaks_value(text);
}

/// A date has the form of a revision number.
bool check_date(const std::string& date) {
  if (!RCS_valid_rev(date)) error("invalid date `%s'", date.c_str());
  return RCS_valid_rev(date);
}

bool check_header(const rcsvers& revision) {
  return check_revision(revision.version) && check_date(revision.date) &&
         (!revision.unwritten || check_author(revision.author)) &&
         (revision.state.empty() || check_state(revision.state));
}

bool check_values(const rcsnode& rcs) {
  using std::ranges::all_of;
  return (!rcs.branch || check_revision(*rcs.branch)) && all_of(rcs.access, check_access_name) &&
         check_value(rcs.symbols_data) && check_value(rcs.locks_data) &&
         all_of(rcs.symbols,
                [](auto& tag) { return check_symbol(tag.key) && check_value(tag.data); }) &&
         all_of(rcs.locks,
                [](auto& lock) { return check_author(lock.data) && check_value(lock.key); }) &&
         all_of(rcs.versions, [](auto& node) { return check_header(node.data); });
}

void put_string(std::string_view text, Sink& out) {
  out.write("@");
  expand_at_signs(text, out);
  out.write("@");
}

/// A log or a description, which ends with a line feed unless it is empty.
void put_lines(std::string_view text, Sink& out) {
  out.write("@");
  expand_at_signs(text, out);
  out.write(text.empty() || text.ends_with('\n') ? "@" : "\n@");
}

/// Whether the value reads back the same without at signs, in any section.
bool can_stand_bare(std::string_view value) {
  return value.find_first_of("$,.:;@") == std::string_view::npos &&
         std::ranges::all_of(value, [](char c) { return c >= ' ' && c <= '~'; }) &&
         !value.starts_with(' ') && !value.ends_with(' ') &&
         value.find("  ") == std::string_view::npos;
}

enum class Section { delta_header, other };

void put_field(const RcsField& field, Section section, Sink& out) {
  out.write(concat("\n", field.key, "\t"));
  // In a delta header, even `log` and `text` are ordinary keys.
  if (section == Section::other && takes_bare_string(field.key)) {
    return put_string(field.value, out);
  }
  if (can_stand_bare(field.value)) {
    out.write(field.value);
  } else {
    put_string(field.value, out);
  }
  out.write(";");
}

void RCS_putadmin(const rcsnode& rcs, Sink& out) {
  out.print("head\t%s;\n", c_str(rcs.head));
  if (rcs.branch) out.print("branch\t%s;\n", rcs.branch->c_str());
  out.write("access");
  for (const std::string& name : rcs.access) out.write(concat("\n\t", name));
  out.write(";\nsymbols");
  if (!rcs.symbols_data.empty()) out.write(concat("\n\t", rcs.symbols_data));
  for (const auto& [tag, rev] : rcs.symbols) out.write(concat("\n\t", tag, ":", rev));
  out.write(";\nlocks");
  if (!rcs.locks_data.empty()) out.write(concat("\t", rcs.locks_data));
  for (const auto& [rev, user] : rcs.locks) out.write(concat("\n\t", user, ":", rev));
  out.write(rcs.strict_locks ? "; strict;\n" : ";\n");
  if (rcs.comment) put_phrase("comment\t", *rcs.comment, out);
  if (rcs.expand && *rcs.expand != "kv") put_phrase("expand\t", *rcs.expand, out);
  for (const RcsField& field : rcs.other) put_field(field, Section::other, out);
  out.write("\n");
}

void putdelta(const rcsvers& revision, Sink& out) {
  out.write(concat("\n", revision.version, "\ndate\t", revision.date, ";\tauthor "));
  if (breaks_value(revision.author)) {
    put_string(revision.author, out);  // That is how it was read.
  } else {
    out.write(revision.author);
  }
  out.write(concat(";\tstate ", revision.state, ";\nbranches"));
  for (const std::string& first : revision.branches) out.write(concat("\n\t", first));
  out.write(concat(";\nnext\t", c_str(revision.next), ";"));
  for (const RcsField& field : revision.other_delta) put_field(field, Section::delta_header, out);
  out.write("\n");
}

/// Each revision comes before those that its `next` leads to, and they before its branches.
void RCS_putdtree(rcsnode& rcs, Sink& out) {
  std::vector<std::string> waiting;
  if (rcs.head) waiting.push_back(*rcs.head);
  std::size_t written = 0;
  for (; !waiting.empty(); ++written) {
    const rcsvers& revision = linked_revision(rcs, waiting.back());
    waiting.pop_back();
    putdelta(revision, out);
    waiting.insert(waiting.end(), revision.branches.rbegin(), revision.branches.rend());
    if (revision.next) waiting.push_back(*revision.next);
  }
  if (written != rcs.versions.size()) {
    fatal("invalid rcs file %s: some revisions cannot be reached from the head", rcs.path.c_str());
  }
}

void RCS_putdesc(const rcsnode& rcs, Sink& out) {
  out.write("\n\ndesc\n");
  put_lines(rcs.desc, out);
  out.write("\n");
}

/// The unknown phrases of a stored delta text.
RcsFields other_fields(const rcsnode& rcs, const deltatext& delta) {
  const std::string version(delta.version);
  if (delta.first_key != "log") {
    fatal("%s, delta %s: expected `log', got `%s'", rcs.path.c_str(), version.c_str(),
          std::string(delta.first_key).c_str());
  }
  RcsFields fields;
  for (const auto& [key, value] : delta.other) {
    if (std::ranges::find(fields, key, &RcsField::key) == fields.end()) {
      fields.push_back({std::string(key), value.polished()});
    } else {
      error("warning: %s, delta %s: duplicate field `%s'", rcs.path.c_str(), version.c_str(),
            std::string(key).c_str());
    }
  }
  return fields;
}

void putdeltatext(rcsnode& rcs, const rcsvers& revision, const RcsFields& other, Sink& out) {
  out.write(concat("\n\n", revision.version, "\nlog\n"));
  put_lines(delta_log(rcs, revision), out);
  for (const RcsField& field : other) put_field(field, Section::other, out);
  out.write("\ntext\n@");
  if (revision.new_text) {
    expand_at_signs(*revision.new_text, out);
  } else {
    out.write(RCS_getdeltatext(rcs, revision).text->raw);
  }
  out.write("@\n");
}

/// The new revisions whose scripts start from the text of `source`.
std::vector<const rcsvers*> new_successors(rcsnode& rcs, const rcsvers& source) {
  std::vector<const rcsvers*> successors;
  const auto consider = [&](const std::string& number) {
    const rcsvers& revision = linked_revision(rcs, number);
    if (revision.unwritten) successors.push_back(&revision);
  };
  if (source.next) consider(*source.next);
  std::ranges::for_each(source.branches, consider);
  return successors;
}

/// Writes new revisions, the last first, each followed by the new ones that start from it. So
/// every delta text comes after that of its source, as a reader in one pass needs them.
void put_new_texts(rcsnode& rcs, std::vector<const rcsvers*> waiting, Sink& out) {
  while (!waiting.empty()) {
    const rcsvers& revision = *waiting.back();
    waiting.pop_back();
    putdeltatext(rcs, revision, {}, out);
    std::ranges::copy(new_successors(rcs, revision), std::back_inserter(waiting));
  }
}

/// Writes the stored delta texts up to the last one that an edit touches, and returns the offset
/// at which the untouched rest begins.
std::size_t put_touched_texts(rcsnode& rcs, Sink& out) {
  const auto untouched = [&](const deltatext& delta) {
    if (rcs.outdated.contains(delta.version)) return false;
    const rcsvers& revision = *find_revision(rcs, delta.version);
    return !revision.new_log && !revision.new_text && new_successors(rcs, revision).empty();
  };
  const auto& stored = rcs.store->all();
  const auto rest = std::find_if_not(stored.rbegin(), stored.rend(), untouched).base();
  std::size_t offset = rcs.store->start();
  for (auto delta = stored.begin(); delta != rest; ++delta) {
    offset = delta->end;
    if (rcs.outdated.contains(delta->version)) continue;
    const rcsvers& revision = *find_revision(rcs, delta->version);
    putdeltatext(rcs, revision, other_fields(rcs, *delta), out);
    put_new_texts(rcs, new_successors(rcs, revision), out);
  }
  return offset;
}

void RCS_copydeltas(rcsnode& rcs, Sink& out) {
  const rcsvers* head = rcs.head ? &linked_revision(rcs, *rcs.head) : nullptr;
  if (head && head->unwritten) put_new_texts(rcs, {head}, out);

  if (!rcs.store || (head && rcs.store->all().empty())) {
    // The line feeds with which the file would end had each revision been written in its turn.
    out.write(!head ? "\n\n" : rcs.versions.size() > 1 ? "\n" : "");
    return;
  }
  const std::size_t offset = put_touched_texts(rcs, out);
  std::string_view rest = rcs.store->image().whole().substr(offset);
  if (rest.starts_with("\n\n\n")) rest.remove_prefix(1);  // The first of them has been written.
  out.write(rest);
}

/// The status of the file that is to be replaced, if there is one.
std::optional<struct stat> present_status(const std::string& path) {
  const auto status = file_status(path);
  if (!status && errno != ENOENT) fatal(errno, "cannot stat %s", path.c_str());
  return status;
}

/// To replace any file but the one that was read would undo somebody's work. The answer holds for
/// as long as we have the lock file.
void check_unchanged(const rcsnode& rcs) {
  const auto now = present_status(rcs.path);
  if (!now) return;
  if (!rcs.store) fatal(EEXIST, "cannot create %s", rcs.path.c_str());
  const struct stat& then = rcs.store->image().status();
  if (now->st_ino != then.st_ino || now->st_size != then.st_size ||
      now->st_mtim.tv_sec != then.st_mtim.tv_sec || now->st_mtim.tv_nsec != then.st_mtim.tv_nsec) {
    fatal("%s has been changed by another process; try again", rcs.path.c_str());
  }
}

mode_t permissions_to_write(const rcsnode& rcs) {
  const auto now = rcs.permissions ? std::nullopt : present_status(rcs.path);
  return now ? now->st_mode & 0777 : rcs_permissions(rcs);
}

/// Lets the node describe the file that has just been written from it.
void adopt(rcsnode& rcs, std::shared_ptr<DeltaStore> store) {
  rcs.store = std::move(store);
  rcs.outdated = {};
  rcs.permissions.reset();
  for (auto& [number, revision] : rcs.versions) {
    revision.new_log.reset();
    revision.new_text.reset();
    revision.unwritten = false;
  }
}

}  // namespace

void RCS_rewrite(rcsnode& rcs) {
  if (settings().noexec) return;
  RCS_reparsercsfile(rcs);
  if (!check_values(rcs)) fatal("cannot write %s", rcs.path.c_str());
  check_delta_texts(rcs);
  StringSink header;
  RCS_putadmin(rcs, header);
  RCS_putdtree(rcs, header);
  RCS_putdesc(rcs, header);

  const std::string lock = rcs_lockfilename(rcs.path);
  Replacement out(rcs.path, lock,
                  {.mode = Mode::binary,
                   .permissions = permissions_to_write(rcs),
                   .exclusive = true,
                   .durable = true});
  if (!out) fatal(errno, "could not open lock file `%s'", lock.c_str());
  check_unchanged(rcs);
  out.write(header.text());
  RCS_copydeltas(rcs, out);
  if (!out.finish()) fatal(errno, "error writing to lock file %s", lock.c_str());

  // Opened before the rename, after which the name may belong to someone else's file.
  auto store = std::make_shared<DeltaStore>(open_file(lock, Mode::binary), rcs.path);
  store->set_start(header.text().size() - 1);
  out.commit();
  adopt(rcs, std::move(store));
}

std::string rcs_lockfilename(std::string_view path) {
  const std::string_view directory = path.substr(0, slashify(path).rfind('/') + 1);
  return concat(directory, ",", working_name(path.substr(directory.size())), ",");
}

void put_phrase(std::string_view opening, std::string_view text, Sink& out) {
  out.write(opening);
  put_string(text, out);
  out.write(";\n");
}

void expand_at_signs(std::string_view bytes, Sink& out) {
  for (auto at = bytes.find('@'); at != std::string_view::npos; at = bytes.find('@', 1)) {
    // The sign ends this piece and begins the next.
    out.write(bytes.substr(0, at + 1));
    bytes.remove_prefix(at);
  }
  out.write(bytes);
}

}  // namespace zeb
