/*
 * Resolves a tag, number, branch or date to a revision by following the links of a parsed RCS
 * file. Trunk links run from the head to older revisions, branch links from the first revision to
 * newer ones, so the two are walked with opposite stopping rules. A tag is first turned into its
 * number, and a magic number into its branch, before a revision is looked up. Tags and locks stay
 * raw text in the node until a caller asks for the whole list.
 */
#include "rcs/lookup.h"

#include <algorithm>
#include <unordered_set>

#include "base/dates.h"
#include "base/messages.h"
#include "base/revnum.h"
#include "rcs/tokenizer.h"

namespace zeb {
namespace {

constexpr std::string_view vendor_branch = "1.1.1";

/// Calls `visit` with both halves of each `left:right` in a list of symbols or locks, until it
/// returns true.
template <typename Visit>
void scan_pairs(std::string_view text, Visit visit) {
  for_each_entry(text, [&](std::string_view entry) {
    const auto pair = split_entry(entry);
    return pair && visit(pair->first, pair->second);
  });
}

const rcsvers* follow(rcsnode& rcs, const MaybeString& link) {
  return link ? find_revision(rcs, *link) : nullptr;
}

MaybeString when_missing(rcsnode& rcs, bool force_tag_match) {
  return force_tag_match ? std::nullopt : RCS_head(rcs);
}

MaybeString newest_of_trunk_number(rcsnode& rcs, std::string_view number) {
  // The walk runs from newest to oldest, so the first match is the newest: with 2.1, 1.7 and 1.6
  // on the trunk, number 1 gives 1.7.
  for (const rcsvers* at = follow(rcs, rcs.head); at; at = follow(rcs, at->next)) {
    if (lies_within(at->version, number)) return at->version;
  }
  return std::nullopt;
}

// A number without dots is a trunk number. Otherwise the last field comes off to find the branch
// point (1.2.4 gives 1.2), which names the first revision of the branch, and `next` leads from
// there to the tip. A branch without revisions gives nothing, and `RCS_gettag` and `RCS_magicrev`
// rely on that.
MaybeString tip_of_branch(rcsnode& rcs, std::string_view branch) {
  if (numdots(branch) == 0) return newest_of_trunk_number(rcs, branch);
  const rcsvers* point = find_revision(rcs, truncate_revnum(branch));
  const std::string* first = point ? first_on_branch(*point, branch) : nullptr;
  const rcsvers* at = first ? find_revision(rcs, *first) : nullptr;
  while (at && at->next) at = follow(rcs, at->next);
  return at ? MaybeString(at->version) : std::nullopt;
}

std::string magic_number(std::string_view point, std::string_view last_field) {
  return concat(point, ".0.", last_field);
}

}  // namespace

MaybeString RCS_getversion(rcsnode& rcs, const RevisionQuery& query, bool* simple_tag) {
  if (simple_tag) *simple_tag = false;
  const auto& [tag, date, force_tag_match] = query;
  if (tag && date) {
    if (!RCS_nodeisbranch(rcs, *tag)) return std::nullopt;
    const MaybeString branch = starts_with_digit(*tag) ? tag : RCS_whatbranch(rcs, *tag);
    // The dereference relies on the check above: a tag passes `RCS_nodeisbranch` only if
    // `RCS_whatbranch` has a value for it.
    return RCS_getdatebranch(rcs, *date, *branch);
  }
  if (tag) return RCS_gettag(rcs, *tag, force_tag_match, simple_tag);
  if (date) return RCS_getdate(rcs, *date, force_tag_match);
  return RCS_head(rcs);
}

MaybeString RCS_gettag(rcsnode& rcs, std::string_view tag, bool force_tag_match, bool* simple_tag) {
  if (simple_tag) *simple_tag = false;
  RCS_reparsercsfile(rcs);
  if (tag.empty() || tag == "HEAD") return RCS_head(rcs);

  // Declared out here because `tag` becomes a view of it below and is read until the end.
  MaybeString value;
  if (!starts_with_digit(tag)) {
    value = translate_symtag(rcs, tag);
    if (!value) return when_missing(rcs, force_tag_match);
    if (const auto branch = branch_of_magic(*value)) {
      return tip_of_branch(rcs, *branch).value_or(truncate_revnum(*branch));
    }
    tag = *value;
  }
  const std::string_view number = trim_right(tag, ".");
  if (is_branch_number(number)) return RCS_getbranch(rcs, number, force_tag_match);
  if (!find_revision(rcs, number)) return when_missing(rcs, force_tag_match);
  if (simple_tag) *simple_tag = true;
  return std::string(number);
}

MaybeString RCS_getdate(rcsnode& rcs, std::string_view date, bool force_tag_match) {
  if (rcs.branch) {
    if (auto found = RCS_getdatebranch(rcs, date, *rcs.branch)) return found;
  }
  const rcsvers* last = nullptr;
  bool early_enough = false;
  // Goes back from the head to the first revision that is not too late. With 1.3 of May, 1.2 of
  // March and a date in April it stops at 1.2. If none is early enough, `last` ends as the oldest
  // trunk revision.
  for (auto* at = follow(rcs, rcs.head); at && !early_enough; at = follow(rcs, at->next)) {
    last = at;
    early_enough = RCS_datecmp(at->date, date) <= 0;
  }
  if (!last) return std::nullopt;
  if (early_enough && last->version != "1.1") return last->version;

  // Until someone commits on the trunk of an imported file, the vendor's revisions are current.
  if (auto found = RCS_getdatebranch(rcs, date, vendor_branch)) return found;
  // Unless the match is forced, the oldest trunk revision answers here even though it is later
  // than the date.
  if (early_enough || !force_tag_match) return last->version;
  return std::nullopt;
}

MaybeString RCS_getdatebranch(rcsnode& rcs, std::string_view date, std::string_view branch) {
  const rcsvers* point = find_revision(rcs, truncate_revnum(branch));
  if (!point) return std::nullopt;
  // The branch point is the state the branch starts from, so it answers when the branch's own
  // revisions are all too late.
  const rcsvers* found = RCS_datecmp(point->date, date) <= 0 ? point : nullptr;
  const std::string* first = first_on_branch(*point, branch);
  const rcsvers* at = first ? find_revision(rcs, *first) : nullptr;
  for (; at && RCS_datecmp(at->date, date) <= 0; at = follow(rcs, at->next)) found = at;
  return found ? MaybeString(found->version) : std::nullopt;
}

MaybeString RCS_head(rcsnode& rcs) {
  return rcs.branch ? tip_of_branch(rcs, *rcs.branch) : rcs.head;
}

MaybeString RCS_getbranch(rcsnode& rcs, std::string_view branch, bool force_tag_match) {
  RCS_reparsercsfile(rcs);
  if (auto tip = tip_of_branch(rcs, branch)) return tip;
  const rcsvers* point = find_revision(rcs, truncate_revnum(branch));
  // A branch point without any branches gives nothing, even with `force_tag_match` off; the
  // fallback is for the remaining cases.
  if (point && point->branches.empty()) return std::nullopt;
  return when_missing(rcs, force_tag_match);
}

MaybeString RCS_branch_head(rcsnode& rcs, std::string_view rev) {
  const MaybeString number = starts_with_digit(rev) ? std::string(rev) : translate_symtag(rcs, rev);
  if (!number) return std::nullopt;
  if (const auto branch = branch_of_magic(*number)) return RCS_getbranch(rcs, *branch);
  return RCS_getbranch(rcs, is_branch_number(*number) ? *number : truncate_revnum(*number));
}

MaybeString RCS_getbranchpoint(rcsnode& rcs, const std::string& target) {
  if (numdots(target) == 0) {
    fatal("%s: confused revision number %s", rcs.path.c_str(), target.c_str());
  }
  if (is_trunk_revision(target)) return RCS_head(rcs);
  const std::string branch = is_branch_number(target) ? target : truncate_revnum(target);
  const rcsvers* point = find_revision(rcs, truncate_revnum(branch));
  if (const std::string* first = point ? first_on_branch(*point, branch) : nullptr) return *first;
  error("%s: can't find branch point %s", rcs.path.c_str(), target.c_str());
  return std::nullopt;
}

std::string RCS_magicrev(rcsnode& rcs, std::string_view rev) {
  std::unordered_set<std::string_view> tagged;
  for (const auto& symbol : RCS_symbols(rcs)) {
    if (lies_within(symbol.data, rev)) tagged.insert(symbol.data);
  }
  for (int n = 2;; n += 2) {
    const std::string field = std::to_string(n);
    const std::string magic = magic_number(rev, field);
    if (!tagged.contains(magic) && !tip_of_branch(rcs, concat(rev, ".", field))) return magic;
  }
}

bool RCS_nodeisbranch(rcsnode& rcs, std::string_view rev) {
  return starts_with_digit(rev) ? is_branch_number(rev) : RCS_whatbranch(rcs, rev).has_value();
}

bool RCS_isbranch(rcsnode* rcs, std::string_view rev) {
  return rcs ? RCS_nodeisbranch(*rcs, rev) : starts_with_digit(rev) && is_branch_number(rev);
}

MaybeString RCS_whatbranch(rcsnode& rcs, std::string_view tag) {
  MaybeString value = translate_symtag(rcs, tag);
  if (!value || is_branch_number(*value)) return value;
  return branch_of_magic(*value);
}

MaybeString RCS_tag2rev(rcsnode& rcs, const std::string& tag) {
  if (RCS_valid_rev(tag)) {
    if (RCS_exist_rev(rcs, tag)) return tag;
    if (is_branch_number(tag) && numdots(tag) > 0) {
      // A branch started by a tag is known by its magic number, so 1.2.4 is tried as 1.2.0.4. This
      // finds it even before its first commit.
      const std::string magic = magic_number(truncate_revnum(tag), tag.substr(tag.rfind('.') + 1));
      if (RCS_exist_rev(rcs, magic)) return magic;
    }
    fatal("revision `%s' does not exist", tag.c_str());
  }
  RCS_check_tag(tag);
  if (tag == "HEAD") return RCS_head(rcs);
  if (auto value = translate_symtag(rcs, tag)) return value;
  fatal("tag `%s' does not exist", tag.c_str());
}

// Looks in the list, which `RCS_symbols` fills, and then in the raw text, which that call empties.
// Searching the text spares building the list for one tag; there the first entry with the name
// wins.
MaybeString translate_symtag(rcsnode& rcs, std::string_view tag) {
  RCS_reparsercsfile(rcs);
  if (const std::string* value = rcs.symbols.findnode(tag)) return *value;
  MaybeString found;
  scan_pairs(rcs.symbols_data, [&](std::string_view name, std::string_view value) {
    if (name == tag) found = value;
    return found.has_value();
  });
  return found;
}

List<std::string>& RCS_symbols(rcsnode& rcs) {
  RCS_reparsercsfile(rcs);
  // Taking the text out of the node as it is parsed keeps later calls from adding the same entries
  // again.
  scan_pairs(std::exchange(rcs.symbols_data, {}), [&](std::string_view tag, std::string_view rev) {
    rcs.symbols.addnode(std::string(tag), std::string(rev));
    return false;
  });
  return rcs.symbols;
}

List<std::string>& RCS_getlocks(rcsnode& rcs) {
  RCS_reparsercsfile(rcs);
  scan_pairs(std::exchange(rcs.locks_data, {}), [&](std::string_view user, std::string_view rev) {
    // The text has the user before the revision; the list is keyed the other way round.
    rcs.locks.addnode(std::string(rev), std::string(user));
    return false;
  });
  return rcs.locks;
}

rcsvers* find_revision(rcsnode& rcs, std::string_view rev) {
  RCS_reparsercsfile(rcs);
  return rcs.versions.findnode(rev);
}

rcsvers& linked_revision(rcsnode& rcs, const std::string& rev) {
  rcsvers* revision = find_revision(rcs, rev);
  if (!revision) fatal("missing version `%s' in RCS file `%s'", rev.c_str(), rcs.path.c_str());
  return *revision;
}

// The result points into `point.branches`, so it lasts only while that list is left alone.
const std::string* first_on_branch(const rcsvers& point, std::string_view branch) {
  const auto first = std::ranges::find_if(
      point.branches, [&](const std::string& number) { return lies_within(number, branch); });
  return first == point.branches.end() ? nullptr : &*first;
}

bool RCS_isdead(rcsnode& rcs, std::string_view rev) {
  const rcsvers* revision = find_revision(rcs, rev);
  return revision && revision->dead();
}

bool RCS_exist_rev(rcsnode& rcs, std::string_view rev) {
  return find_revision(rcs, rev) ||
         std::ranges::any_of(RCS_symbols(rcs), [&](const auto& tag) { return tag.data == rev; });
}

bool RCS_exist_tag(rcsnode& rcs, std::string_view tag) { return RCS_symbols(rcs).contains(tag); }

// RCS dates write years before 2000 with two digits and later ones with four, so the shorter date
// is the earlier: 99.12.31.23.59.59 has 17 characters, 2000.01.01.00.00.00 has 19. At equal length
// the zero-padded fields compare as text.
int RCS_datecmp(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
  return a.compare(b);
}

std::optional<std::time_t> RCS_getrevtime(rcsnode& rcs, std::string_view rev, int fudge) {
  const rcsvers* revision = find_revision(rcs, rev);
  const auto time = revision ? time_t_from_date(revision->date) : std::nullopt;
  if (!time) return std::nullopt;
  return *time - fudge;
}

}  // namespace zeb
