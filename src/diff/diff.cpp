// The entry points of the two-way engine.
#include "diff/diff.h"

#include "diff/engine.h"
#include "diff/operands.h"
#include "diff/report.h"
#include "diff/styles.h"

namespace zeb {

std::string rcs_edit_script(std::string_view from, std::string_view to) {
  const DiffOptions options{.style = OutputStyle::rcs};
  const Comparison comparison(from, to, options.compare);

  // A script can be as large as the text, too large to be moved while it grows.
  constexpr std::size_t room_for_commands = 48;
  // Inserted text is counted but deleted text is not, since an RCS script names deleted lines by
  // number and does not quote them.
  std::size_t size = 0;
  for (const Change& change : comparison.changes) {
    size += room_for_commands + comparison.to.text(change.inserted).size();
  }
  StringSink script;
  script.reserve(size);
  print_rcs_script(comparison, Printer(script, options));
  return script.take();
}

int diff_texts(const Arguments& options, const DiffText& from, const DiffText& to, Sink& out) {
  // The parser takes the first word as the program's name, so one has to stand before the caller's
  // options.
  Arguments words = {"diff"};
  words.insert(words.end(), options.begin(), options.end());
  return run_engine(words.front(), [&] {
    const auto command = parse_diff_options(words);
    if (!command) return diff_same;
    // The texts come as parameters, so a word left over after the options has no meaning here.
    expect_operands(command->operands, 0);
    Report report(words.front(), command->options, out);
    return report.diff_2_files(from, to);
  });
}

int diff_run(const Arguments& words, const MaybeString& output) {
  const std::string& program = words.front();
  return run_engine(program, [&] {
    const auto command = parse_diff_options(words);
    if (!command) return diff_same;
    expect_operands(command->operands, 2);
    // The command line is parsed before with_output is called, so a bad option throws before there
    // is any output to deal with.
    return with_output(program, output, [&](Sink& out) {
      Report report(program, command->options, out);
      return compare_operands(command->operands[0], command->operands[1], report);
    });
  });
}

}  // namespace zeb
