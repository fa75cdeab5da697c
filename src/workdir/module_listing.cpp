// The modules file as `checkout -c` and `checkout -s` show it.

#include <algorithm>
#include <tuple>
#include <vector>

#include "base/messages.h"
#include "base/options.h"
#include "base/output.h"
#include "workdir/modules.h"

namespace zeb {
namespace {

struct ListedModule {
  std::string name;
  std::string status = {};  ///< Empty in a plain listing.
  std::string definition = {};
  std::string comment = {};
};

/// Each run of white space becomes one blank.
std::string squeeze(std::string_view text) {
  // With the leading white space trimmed, the result cannot begin with a blank, but a run at the
  // end still leaves one.
  std::string result;
  for (const char c : trim_left(text)) {
    if (!is_space(c)) {
      result += c;
    } else if (!result.ends_with(' ')) {
      result += ' ';
    }
  }
  return result;
}

ListedModule describe(const std::string& name, std::string_view value, ModuleListing listing) {
  const std::string text = squeeze(value);
  ListedModule module{.name = name, .definition = text};
  std::size_t comment_search = 0;
  if (listing == ModuleListing::with_status) {
    module.status = "NONE";
    // In `-s Up dir # note` the status is `Up` and the search for the comment starts at index 6,
    // so a `#` within the status is not taken for one.
    if (const auto option = text.find("-s "); option != std::string::npos) {
      std::string_view rest = std::string_view(text).substr(option + 3);
      module.status = take_until(rest, " ");
      comment_search = text.size() - rest.size();
    }
  }
  // In the same example the `#` is at index 10, and the definition is cut to the 9 characters of
  // `-s Up dir`.
  if (const auto hash = text.find('#', comment_search); hash != std::string::npos) {
    module.comment = trim_left(std::string_view(text).substr(hash + 1), " ");
    if (hash > 0 && text[hash - 1] == ' ') module.definition.resize(hash - 1);
  }
  return module;
}

/// The column to the right of the name and the status.
class Column {
 public:
  // An indent of 12 leaves room for 66 characters and one of 24 for 54. The indent must stay below
  // 78, since the subtraction is unsigned.
  explicit Column(std::size_t indent) : indent_(indent, ' '), room_(80 - 2 - indent) {}

  /// Begins a new line first unless `needed` more characters fit into this one.
  void add(const std::string& text, std::size_t needed) {
    // With 60 of 66 characters used, 6 more stay on the line and 7 begin a new one. A `needed` of
    // 0 stays on the line whatever its length.
    if (needed > 0 && used_ + needed > room_) {
      zeb_output("\n" + indent_);
      used_ = 0;
    }
    zeb_output(text);
    used_ += text.size();
  }

  void add_comment(std::string_view comment) const {
    // At an indent of 12 the width is 64: up to 63 characters are printed whole, and a longer
    // comment is cut at its last blank up to index 63. If there is no such blank, the rest is
    // printed uncut.
    const std::size_t width = room_ - 2;
    while (!comment.empty()) {
      const auto cut =
          comment.size() < width ? std::string_view::npos : comment.rfind(' ', width - 1);
      zeb_output(concat(indent_, " # ", comment.substr(0, cut), "\n"));
      if (cut == std::string_view::npos) break;
      comment.remove_prefix(cut + 1);
    }
  }

 private:
  std::string indent_;
  std::size_t room_;
  std::size_t used_ = 0;
};

void print_option(Column& column, int letter, const MaybeString& value) {
  if (!value) return column.add(format(" -%c", letter), 0);
  const std::string text = format(" -%c %s", letter, value->c_str());
  column.add(text, text.size());
}

void print_module(const ListedModule& module, ModuleListing listing) {
  const bool with_status = listing == ModuleListing::with_status;
  print("%-12s", module.name.c_str());
  if (with_status) print(" %-11s", module.status.c_str());

  Column column(with_status ? 24 : 12);
  OptionParser parser(line2argv(module.name + " " + module.definition), module_option_letters,
                      nullptr, OptionParser::Complaints::suppressed);
  while (const int letter = parser.next()) {
    // The options are still read to their end, as the operands are what remains after them.
    if (with_status) continue;
    // An unknown letter comes back as `?`, and optopt then holds the letter itself.
    print_option(column, letter == '?' ? optopt : letter, parser.optional_value());
  }
  // The blank before the word is printed but not counted in `needed`, so a line may run one
  // character past the room.
  for (const std::string& word : parser.operands()) column.add(" " + word, word.size());
  zeb_output("\n");
  column.add_comment(module.comment);
}

}  // namespace

void cat_module(ModuleListing listing) {
  const Modules modules = Modules::open_module();
  if (!modules.definitions()) fatal("failed to open the modules file");
  std::vector<ListedModule> listed;
  for (const auto& [name, value] : *modules.definitions()) {
    if (listing == ModuleListing::with_status && value.starts_with("-a")) continue;
    listed.push_back(describe(name, value, listing));
  }
  // In a plain listing each status is empty, which leaves the name to decide.
  std::ranges::sort(listed, {}, [](const ListedModule& m) { return std::tie(m.status, m.name); });
  for (const ListedModule& module : listed) print_module(module, listing);
}

}  // namespace zeb
