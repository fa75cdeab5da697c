// The entry points of the two-way engine.
#include "diff/diff.h"

#include "diff/styles.h"

namespace zeb {

std::string rcs_edit_script(std::string_view from, std::string_view to) {
  const DiffOptions options{.style = OutputStyle::rcs};
  const Comparison comparison(from, to, options.compare);

  // A script can be as large as the text, too large to be moved while it grows.
  constexpr std::size_t room_for_commands = 48;
  std::size_t size = 0;
  for (const Change& change : comparison.changes) {
    size += room_for_commands + comparison.to.text(change.inserted).size();
  }
  StringSink script;
  script.reserve(size);
  print_rcs_script(comparison, Printer(script, options));
  return script.take();
}

}  // namespace zeb
