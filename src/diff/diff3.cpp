// The entry points of the three-way engine.
#include <algorithm>
#include <array>

#include "base/options.h"
#include "base/output.h"
#include "diff/diff.h"
#include "diff/engine.h"
#include "diff/styles.h"
#include "diff/three_way.h"

namespace zeb {
namespace {

constexpr std::string_view diff3_usage = R"([OPTION]... MYFILE OLDFILE YOURFILE

  -e  --ed  Output unmerged changes from OLDFILE to YOURFILE into MYFILE.
  -E  --show-overlap  Output unmerged changes, bracketing conflicts.
  -A  --show-all  Output all changes, bracketing conflicts.
  -x  --overlap-only  Output overlapping changes.
  -X  Output overlapping changes, bracketing them.
  -3  --easy-only  Output unmerged nonoverlapping changes.

  -m  --merge  Output merged file instead of ed script (default -A).
  -L LABEL  --label=LABEL  Use LABEL instead of file name.
  -i  Append `w' and `q' commands to ed scripts.
  -a  --text  Treat all files as text.
  -T  --initial-tab  Make tabs line up by prepending a tab.

  -v  --version  Output version info.
  --help  Output this help.

If a FILE is `-', read standard input.
)";

// Lies above the codes of the ASCII letters, so it cannot be mistaken for a short option.
constexpr int help = 129;

// Long options share the codes of their short forms, so the parsing loop handles both alike. The
// empty entry at the end is what getopt_long needs to find the end of the table.
constexpr auto long_options = std::to_array<option>({
    {"text", no_argument, nullptr, 'a'},
    {"show-all", no_argument, nullptr, 'A'},
    {"ed", no_argument, nullptr, 'e'},
    {"show-overlap", no_argument, nullptr, 'E'},
    {"label", required_argument, nullptr, 'L'},
    {"merge", no_argument, nullptr, 'm'},
    {"initial-tab", no_argument, nullptr, 'T'},
    {"overlap-only", no_argument, nullptr, 'x'},
    {"easy-only", no_argument, nullptr, '3'},
    {"version", no_argument, nullptr, 'v'},
    {"help", no_argument, nullptr, help},
    {},
});

struct Diff3Options {
  // Gathers letters while options are read. Once parse_diff3_options has returned, it holds one
  // letter at most.
  std::string selections = {};  ///< The letters of the options that say which blocks count.
  Arguments labels = {};
  Arguments operands = {};
  bool always_text = false;
  bool finalwrite = false;
  bool merge = false;
  bool initial_tab = false;

  // With neither a selection nor a merge, both this and `merge` are false, and compare_three_files
  // writes the plain three-way listing.
  bool edscript() const { return !selections.empty() && !merge; }
  bool flagging() const { return selections == "A" || selections == "E" || selections == "X"; }
};

[[noreturn]] void refuse(const char* message) {
  throw EngineError{.message = message, .suggest_help = true};
}

/// Nothing after -v or --help.
std::optional<Diff3Options> parse_diff3_options(const Arguments& words) {
  Diff3Options options;
  OptionParser parser(words, "aeimvx3AEL:TX", long_options.data());
  while (const int code = parser.next()) {
    switch (code) {
      case 'a': options.always_text = true; break;
      case 'i': options.finalwrite = true; break;
      case 'm': options.merge = true; break;
      case 'T': options.initial_tab = true; break;
      case 'L':
        // Tested before the label is added, so a fourth is refused. merge_options relies on this
        // limit when it copies the labels.
        if (options.labels.size() == 3) refuse("Too many labels were given.  The limit is 3.");
        options.labels.push_back(parser.value());
        break;
      case 'v': print_version("diff3"); return std::nullopt;
      case help: print_help(words.front(), diff3_usage); return std::nullopt;
      case '?': refuse("");
      // Takes the letters A, e, E, x, X and 3. A repeated option counts twice, so `-e -e` gives
      // "ee" and is refused below just as `-e -x` is.
      default: options.selections += static_cast<char>(code);
    }
  }
  // Must come before the checks: `-m -L NAME` is accepted because the selection has become "A" by
  // then, which makes flagging() true. `-e -L NAME` is refused.
  if (options.merge && options.selections.empty()) options.selections = "A";
  if (options.selections.size() > 1 || (options.finalwrite && options.merge) ||
      (!options.labels.empty() && !options.flagging())) {
    refuse("incompatible options");
  }
  options.operands = parser.operands();
  return options;
}

MergeOptions merge_options(const Diff3Options& options) {
  MergeOptions result{.flagging = options.flagging(),
                      .show_2nd = options.selections == "A",
                      .simple_only = options.selections == "3",
                      .overlap_only = options.selections == "x" || options.selections == "X"};
  // The operands fill all three places first, and the labels then replace as many as were given.
  // With the single label "mine", the second and third places keep their file names.
  std::ranges::copy(options.operands, result.labels.begin());
  std::ranges::copy(options.labels, result.labels.begin());
  return result;
}

void check_operands(const Arguments& operands) {
  expect_operands(operands, 3);
  // Mine and older may both be standard input, because read_texts then reads it once and uses it
  // for both. So `- - FILE` passes, while `- OLD -` is refused.
  if (operands[YOURS] == standard_input_name &&
      std::ranges::count(operands, standard_input_name) > 1) {
    throw EngineError{"`-' specified for more than one input file"};
  }
  for (const std::string& name : operands) {
    if (name == standard_input_name) continue;
    const auto status = operand_status(name);
    if (!status) throw EngineError{with_reason(name)};
    if (S_ISDIR(status->st_mode)) throw EngineError{concat(name, ": Is a directory")};
  }
}

Three<std::string> read_texts(const Arguments& operands) {
  Three<std::string> texts;
  // The order matters: mine has to be read before older, which takes a copy of it when the two
  // operands are the same word.
  for (const Role role : {MINE, OLDER, YOURS}) {
    // Standard input can be read only once.
    MaybeString text = role == OLDER && operands[OLDER] == operands[MINE]
                           ? texts[MINE]
                           : read_operand(operands[role], Mode::text);
    if (!text) {
      diff_error("diff", with_reason(operands[role]));
      throw EngineError{"subsidiary diff failed"};
    }
    texts[role] = std::move(*text);
  }
  return texts;
}

/// Binary texts are refused unless all three are equal. The message names one pair that differs:
/// a text and yours, or a text and the older one when yours is standard input.
void refuse_binary_texts(const Three<std::string>& texts, const Arguments& names) {
  const Role named = names[YOURS] == standard_input_name ? OLDER : YOURS;
  // Comparing with one text is enough, since texts that all equal it also equal one another. The
  // named text itself passes through the loop unharmed because it equals itself. If MYFILE alone
  // is binary, the message names MYFILE and YOURFILE.
  for (const Role role : {YOURS, OLDER, MINE}) {
    if ((looks_binary(texts[role]) || looks_binary(texts[named])) && texts[role] != texts[named]) {
      throw EngineError{
          concat("diff error: Binary files ", names[role], " and ", names[named], " differ")};
    }
  }
}

int compare_three_files(const std::string& program, const Diff3Options& options, Sink& out) {
  const Three<std::string> texts = read_texts(options.operands);
  if (!options.always_text) refuse_binary_texts(texts, options.operands);
  // An ed script has no way to say that the last line lacks its newline, so newlines are supplied
  // for that form only. Each one supplied is reported below.
  const ThreeWayComparison comparison = make_3way_diff({texts[MINE], texts[OLDER], texts[YOURS]},
                                                       {.supply_newlines = options.edscript()});
  for (int note = 0; note < comparison.supplied_newlines; ++note) {
    zeb_outerr(concat(program, ":", missing_newline_note));
  }

  bool conflicts = false;
  if (options.edscript()) {
    conflicts = output_diff3_edscript(comparison, merge_options(options), out);
    // These commands make ed save the file and leave, so they have to follow the last edit.
    if (options.finalwrite) out.write("w\nq\n");
  } else if (options.merge) {
    conflicts = output_diff3_merge(comparison, merge_options(options), out);
  } else {
    // This listing does not touch `conflicts`, so the result is diff_same even when the texts
    // differ.
    output_diff3(comparison, options.initial_tab ? "\t" : "  ", out);
  }
  return conflicts ? diff_different : diff_same;
}

}  // namespace

int merge_texts(const DiffText& mine, const DiffText& older, const DiffText& yours, Sink& out) {
  // Sets flagging without show_2nd, as merge_options does for -E. No check for binary texts is
  // made on this path, which matches -a.
  const bool conflicts =
      output_diff3_merge(make_3way_diff({mine.bytes, older.bytes, yours.bytes}),
                         {.flagging = true, .labels = {mine.name, older.name, yours.name}}, out);
  return conflicts ? diff_different : diff_same;
}

int diff3_run(const Arguments& words, const MaybeString& output) {
  const std::string& program = words.front();
  return run_engine(program, [&] {
    const auto options = parse_diff3_options(words);
    if (!options) return diff_same;
    // Done before with_output is called, so a missing file or a directory among the operands
    // throws before any output is begun.
    check_operands(options->operands);
    return with_output(program, output,
                       [&](Sink& out) { return compare_three_files(program, *options, out); });
  });
}

}  // namespace zeb
