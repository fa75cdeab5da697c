// The files `Entries`, `Entries.Log` and `Tag`. What is read from them survives being written.
#include "workdir/entries.h"

#include "fuzz/harness.h"
#include "workdir/entry_line.h"
#include "workdir/find_names.h"

namespace zeb {
namespace {

Arguments names_in(const Entries& entries) {
  Arguments names;
  for (const auto& node : entries.all()) {
    assert(is_entry_name(node.data.name));
    names.push_back(node.data.name);
  }
  return names;
}

}  // namespace

void fuzz_entries(std::string_view input) {
  // The first part becomes `Entries`, the second `Entries.Log` and the rest `Tag`. The latter two
  // are left out when empty, so runs without them occur too.
  put_working_directory(".", "project", take_part(input));
  if (const std::string_view log = take_part(input); !log.empty()) put_file("ZEB/Entries.Log", log);
  if (!input.empty()) put_file("ZEB/Tag", input);
  put_file("file", "");
  put_working_directory("sub", "project/sub", "");

  Entries entries = Entries::Entries_Open();
  working_directories(&entries);
  entries.Register({.name = "new", .version = "0"});
  entries.Scratch_Entry("gone");
  entries.Entries_Close();
  // The closed object still holds its entries, and is compared with what a fresh reading finds:
  // the same names in the same order.
  assert(names_in(Entries::Entries_Open()) == names_in(entries));
}

}  // namespace zeb
