// A line of options and three texts: both engines, and edit scripts as made and as found.
#include <algorithm>

#include "diff/diff.h"
#include "diff/three_way.h"
#include "fuzz/harness.h"
#include "rcs/deltas.h"

namespace zeb {
namespace {

/// The user gets what he asks for with a width of millions, or with a regular expression that
/// takes the C library for ever.
bool may_be_costly(std::string_view option) {
  const auto holds = [&](std::string_view part) { return option.find(part) != option.npos; };
  const bool is_pattern =
      option.starts_with("--") ? holds("--ignore-m") || holds("--sho") : holds("I") || holds("F");
  const auto digits = [](char c, char /*unused*/) { return is_digit(c); };
  return is_pattern || std::search_n(option.begin(), option.end(), 4, '0', digits) != option.end();
}

std::string merged(std::string_view mine, std::string_view older, std::string_view yours) {
  StringSink out;
  merge_texts({"mine", mine}, {"older", older}, {"yours", yours}, out);
  return out.take();
}

void compare_three(const Three<std::string_view>& texts) {
  StringSink out;
  const MergeOptions options{.flagging = true, .show_2nd = true};
  output_diff3(make_3way_diff(texts), "  ", out);
  output_diff3_merge(make_3way_diff(texts), options, out);
  output_diff3_edscript(make_3way_diff(texts, {.supply_newlines = true}), options, out);
}

}  // namespace

void fuzz_comparison(std::string_view input) {
  Arguments options = take_words(input);
  std::erase_if(options, may_be_costly);
  const std::string_view from = take_part(input);
  const std::string_view to = take_part(input);

  MaybeString rebuilt;
  attempt([&] { rebuilt = rcs_change_text("text", from, rcs_edit_script(from, to)); });
  assert(rebuilt == to);
  attempt([&] { rcs_change_text("text", from, input); });

  StringSink out;
  diff_texts(options, {"from", from}, {"to", to}, out);
  compare_three({from, to, input});
  merged(from, to, input);
  if (concat(from, to).find('\0') != std::string::npos) return;
  assert(merged(from, from, to) == to);
  assert(merged(to, from, from) == to);
  assert(merged(to, from, to) == to);
}

}  // namespace zeb
