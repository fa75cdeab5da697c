/*
 * Turns one value of the modules file into a ModuleDefinition. The comment is cut off, the rest is
 * split at each `&`, and the piece before the first `&` goes through the option parser. A bad
 * option, a missing directory or a forbidden mix with -a gives an empty result.
 */
#include "workdir/module_definition.h"

#include "base/messages.h"
#include "base/options.h"

namespace zeb {
namespace {

/// Returns false for an option that does not exist.
bool read_option(int letter, const std::string& value, ModuleDefinition& definition) {
  switch (letter) {
    case 'a': definition.alias = true; break;
    case 'd': definition.module_dir = value; break;
    case 'e': definition.programs.exported = value; break;
    case 'i': definition.programs.checkin = value; break;
    case 'l': definition.local = true; break;
    case 'o': definition.programs.checkout = value; break;
    // Accepted but not kept; the listing takes the status from the raw text.
    case 's': break;
    case 't': definition.programs.tag = value; break;
    case 'u': definition.programs.update = value; break;
    default: return false;
  }
  return true;
}

/// Reads what precedes the first `&`. Returns false after a message.
bool read_words(const std::string& name, const std::string& text, ModuleDefinition& definition) {
  OptionParser parser(line2argv("XXX " + text), module_option_letters);
  bool unfit_for_alias = false;
  while (const int letter = parser.next()) {
    if (!read_option(letter, parser.value(), definition)) {
      error("modules file has invalid option for key %s value %s", name.c_str(), text.c_str());
      return false;
    }
    // Judged after the loop, so `-a -l x` and `-l -a x` fail alike.
    if (letter != 'a' && letter != 's') unfit_for_alias = true;
  }
  definition.words = parser.operands();
  if (definition.words.empty()) {
    error("modules file missing directory for module %s", name.c_str());
    return false;
  }
  if (definition.alias && unfit_for_alias) {
    error("-a cannot be specified in the modules file along with other options");
    return false;
  }
  return true;
}

}  // namespace

std::optional<ModuleDefinition> parse_module_definition(const std::string& name,
                                                        std::string_view value) {
  // `-d src lib & a &b # note` gives `lib` as the only word and the submodules `a` and `b`.
  const std::vector<std::string_view> pieces = split(take_until(value, "#"), '&');
  ModuleDefinition definition;
  for (std::size_t i = 1; i < pieces.size(); ++i) {
    definition.submodules.emplace_back(trim_right(trim_left(pieces[i])));
  }
  const std::string own(trim_right(pieces.front()));
  // `&a &b` ends here with no words, while an empty value goes on and fails for want of a
  // directory.
  if (own.empty() && !definition.submodules.empty()) return definition;
  if (!read_words(name, own, definition)) return std::nullopt;
  return definition;
}

}  // namespace zeb
