// A line of options, then the history file.
#include "commands/commands.h"
#include "fuzz/harness.h"
#include "repository/root.h"

namespace zeb {

void fuzz_history(std::string_view input) {
  Arguments words = take_words(input);
  words.insert(words.begin(), "history");
  put_file(admin_file_path("history"), input);
  put_file("repo/dir/file,v",
           "head 1.1; access; symbols T:1.1; locks;\n"
           "1.1 date 2001.01.01.00.00.00; author ann; state Exp; branches; next;\ndesc @@\n");
  history(words);
}

}  // namespace zeb
