// A line of tags, numbers and dates to ask for, then an RCS file: everything that only reads it.
#include "commands/commands.h"
#include "fuzz/harness.h"
#include "rcs/checkout.h"
#include "rcs/deltas.h"
#include "rcs/keywords.h"
#include "rcs/lookup.h"
#include "repository/root.h"

namespace zeb {
namespace {

// Each question has its own `attempt`, so that a fatal answer to one does not keep the others from
// being asked.
void look_up(rcsnode& rcs, const std::string& name, const std::string& date) {
  attempt([&] { RCS_getversion(rcs, {.tag = name, .force_tag_match = false}); });
  attempt([&] { RCS_getversion(rcs, {.date = name}); });
  attempt([&] { RCS_getversion(rcs, {.tag = name, .date = date}); });
  attempt([&] { RCS_branch_head(rcs, name); });
  attempt([&] { RCS_getbranchpoint(rcs, name); });
  attempt([&] { RCS_whatbranch(rcs, name); });
  attempt([&] { RCS_nodeisbranch(rcs, name); });
  attempt([&] { RCS_tag2rev(rcs, name); });
  attempt([&] { RCS_exist_rev(rcs, name); });
  attempt([&] { RCS_checkout(rcs, {.rev = RCS_gettag(rcs, name), .tag = name}); });
}

// The calls without an `attempt` rely on the caller's: if the first is fatal, the rest is skipped
// for this revision only.
void read_revision(rcsnode& rcs, const std::string& number, std::string_view mode) {
  RCS_getrevtime(rcs, number, 1);
  attempt([&] { RCS_magicrev(rcs, number); });
  attempt([&] { RCS_checkout(rcs, {.rev = number, .options = concat("-k", mode)}); });
  StringSink annotations;
  RCS_annotate(rcs, number, annotations);
}

}  // namespace

void fuzz_rcs_file(std::string_view input) {
  const Arguments names = take_words(input);
  put_file("repo/f,v", input);
  // The working directory belongs to the root itself, where `f,v` was just put, so `log` finds it
  // by the name `f`.
  put_working_directory(".", root().directory, "");
  attempt([] { zeblog({"log", "f"}); });
  if (!names.empty()) attempt([&] { zeblog({"log", "-b", "-r" + names[0], "-d1/1/2000", "f"}); });

  const RcsFile rcs = RCS_parse("f", "repo");
  if (!rcs) return;
  // Comes before RCS_reparsercsfile, so that a checkout also starts from the node just as
  // RCS_parse returns it.
  attempt([&] { RCS_checkout(*rcs, {}); });
  RCS_reparsercsfile(*rcs);
  // The last word serves as the date for all names. A single word is thus tried as both tag and
  // date.
  for (const std::string& name : names) look_up(*rcs, name, names.back());
  std::size_t turn = 0;
  for (const auto& node : rcs->versions) {
    // Revisions take the keyword modes in turn, starting again after the last, which costs one
    // checkout for each revision instead of one for each pair.
    attempt([&] { read_revision(*rcs, node.key, kflags[turn++ % kflags.size()]); });
  }
}

}  // namespace zeb
