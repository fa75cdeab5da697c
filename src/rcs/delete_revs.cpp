// `RCS_delete_revs`: taking a range of revisions out of their chain.
#include <algorithm>
#include <span>

#include "base/messages.h"
#include "base/output.h"
#include "base/revnum.h"
#include "diff/diff.h"
#include "rcs/checkout.h"
#include "rcs/edits.h"
#include "rcs/lookup.h"

namespace zeb {
namespace {

struct End {
  MaybeString rev = {};  ///< Absent for an open end.
  // If false, the named revision stays and the range starts or stops next to it.
  bool inclusive = true;
};

/// The trunk from the head down, or a branch from its first revision up.
struct Chain {
  // Null for the trunk, which is how the code below tells the two kinds apart.
  rcsvers* branch_point = nullptr;
  std::vector<rcsvers*> revisions = {};

  /// The place of `rev`, or the size.
  std::size_t index_of(const std::string& rev) const {
    const auto found = std::ranges::find(revisions, rev, &rcsvers::version);
    return static_cast<std::size_t>(found - revisions.begin());
  }
};

bool no_such_revision(const rcsnode& rcs, const std::string& name) {
  error("%s: Revision %s doesn't exist.", rcs.path.c_str(), name.c_str());
  return false;
}

bool resolve(rcsnode& rcs, const MaybeString& tag, bool inclusive, End& end) {
  // The end stays open and inclusive, as it was initialised.
  if (!tag) return true;
  end = {.rev = RCS_gettag(rcs, *tag), .inclusive = inclusive};
  if (!end.rev || !find_revision(rcs, *end.rev)) return no_such_revision(rcs, *tag);
  // The tag of an empty branch gives its branch point, which is not what was asked to go.
  const MaybeString branch = RCS_whatbranch(rcs, *tag);
  if (inclusive && branch && !lies_within(*end.rev, *branch)) return no_such_revision(rcs, *tag);
  return true;
}

/// Orders the ends as the links run.
void put_in_chain_order(const rcsnode& rcs, End& first, End& second) {
  // At least one end must be set, which `RCS_delete_revs` sees to. On the trunk an open upper end
  // is the head: from 1.2 upwards with head 1.5 becomes 1.2 and 1.5, and the swap below then puts
  // 1.5 first.
  if (!second.rev && is_trunk_revision(*first.rev)) second.rev = rcs.head;
  if (!first.rev) {
    if (is_trunk_revision(*second.rev)) std::swap(first, second);
  } else if (second.rev) {
    const bool higher = compare_revnums(*first.rev, *second.rev) > 0;
    // The higher number has to come first on the trunk and last on a branch.
    if (higher != is_trunk_revision(*first.rev)) std::swap(first, second);
  }
}

std::optional<Chain> chain_of(rcsnode& rcs, const std::string& rev) {
  Chain chain;
  MaybeString link = rcs.head;
  if (!is_trunk_revision(rev)) {
    link = RCS_getbranchpoint(rcs, rev);
    if (!link) return std::nullopt;
    // The branch point is two fields up: 1.2 for 1.2.2.3.
    chain.branch_point = &linked_revision(rcs, truncate_revnum(truncate_revnum(rev)));
  }
  while (link) link = chain.revisions.emplace_back(&linked_revision(rcs, *link))->next;
  return chain;
}

// A branch point has to stay because the scripts of its branches start from its text. The tag list
// is empty unless the range is exclusive, so tags protect nothing in an inclusive one.
bool may_delete(rcsnode& rcs, const rcsvers& revision, const NameList& protected_by_tags) {
  const char* number = revision.version.c_str();
  if (RCS_getlocks(rcs).contains(revision.version)) {
    error("%s: can't remove locked revision %s", rcs.path.c_str(), number);
  } else if (!revision.branches.empty()) {
    error("%s: can't remove branch point %s", rcs.path.c_str(), number);
  } else if (protected_by_tags.contains(revision.version)) {
    error("cannot remove revision %s because it has tags", number);
  } else {
    return true;
  }
  return false;
}

/// Gives the revision behind the range its new text, and links around the range.
void close_gap(rcsnode& rcs, const Chain& chain, std::size_t begin, std::size_t end) {
  // Taking 1.4 and 1.3 out of 1.5, 1.4, 1.3, 1.2 gives begin 1 and end 3: `before` is 1.5, `after`
  // is 1.2, and 1.2 gets a new script that starts from 1.5.
  rcsvers* before = begin > 0 ? chain.revisions[begin - 1] : chain.branch_point;
  MaybeString link;
  if (end < chain.revisions.size()) {
    rcsvers& after = *chain.revisions[end];
    // Both texts are rebuilt through the old links, so this has to precede the relinking below and
    // the deletion in the caller.
    Bytes text = stored_text(rcs, after.version);
    // With nothing before the range the head itself goes, and the revision behind it becomes the
    // head, which is stored whole rather than as a script.
    after.new_text = before ? rcs_edit_script(stored_text(rcs, before->version).view(), text.view())
                            : std::move(text).take();
    link = after.version;
  }
  if (!before) {
    rcs.head = link;
  } else if (begin > 0) {
    // An empty link makes `before` the last of its chain.
    before->next = link;
  } else if (link) {
    std::ranges::replace(before->branches, chain.revisions.front()->version, *link);
  } else {
    std::erase(before->branches, chain.revisions.front()->version);
  }
}

bool delete_from_chain(rcsnode& rcs, const Chain& chain, std::size_t begin, std::size_t end,
                       bool spare_tagged) {
  // A branch may vanish completely, but the trunk has to keep a revision to be the head.
  if (!chain.branch_point && end - begin == chain.revisions.size()) {
    error("%s: can't remove all revisions", rcs.path.c_str());
    return false;
  }
  NameList tagged;
  if (spare_tagged) {
    for (const auto& symbol : RCS_symbols(rcs)) tagged.addnode(symbol.data);
  }
  const auto doomed = std::span(chain.revisions).subspan(begin, end - begin);
  for (const rcsvers* revision : doomed) {
    // The whole range is checked before anything changes, so a refusal leaves the chain intact
    // even if some revisions have been announced already.
    if (!may_delete(rcs, *revision, tagged)) return false;
    print("deleting revision %s\n", revision->version.c_str());
  }
  close_gap(rcs, chain, begin, end);
  for (const rcsvers* revision : doomed) {
    // The number is copied because deleting the node destroys the string it came from.
    const std::string number = revision->version;
    // The stored file still holds this revision's text, and `check_delta_texts` accepts it only if
    // it is listed here.
    rcs.outdated.addnode(number);
    rcs.versions.delnode(number);
  }
  return true;
}

}  // namespace

bool RCS_delete_revs(rcsnode& rcs, const RevisionRange& range) {
  if (!range.tag1 && !range.tag2) return true;
  End first;
  End second;
  if (!resolve(rcs, range.tag1, range.inclusive, first)) return false;
  if (!resolve(rcs, range.tag2, range.inclusive, second)) return false;
  put_in_chain_order(rcs, first, second);

  const auto chain = chain_of(rcs, first.rev ? *first.rev : *second.rev);
  if (!chain) return false;
  const std::size_t size = chain->revisions.size();
  const std::size_t from = first.rev ? chain->index_of(*first.rev) : 0;
  if (from == size) return no_such_revision(rcs, *first.rev);
  const std::size_t to = second.rev ? chain->index_of(*second.rev) : size - 1;
  // The second end is not on this chain or lies before the first. For an exclusive range that
  // means there is nothing between them, which is no error.
  if (to == size || to < from) {
    if (!range.inclusive) return true;
    error("%s: invalid revision range %s:%s", rcs.path.c_str(), c_str(range.tag1),
          c_str(range.tag2));
    return false;
  }
  // The range becomes half-open. In 1.4, 1.3, 1.2, 1.1 the exclusive ends 1.4 and 1.1 give 1 and
  // 3, so 1.3 and 1.2 go. Equal exclusive ends put `begin` above `end`, hence the comparison with
  // >=.
  const std::size_t begin = first.inclusive ? from : from + 1;
  const std::size_t end = second.inclusive ? to + 1 : to;
  return begin >= end || delete_from_chain(rcs, *chain, begin, end, !range.inclusive);
}

}  // namespace zeb
