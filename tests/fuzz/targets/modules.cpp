// A line of names, then the modules file. No module leads out of the repository, and checking one
// out makes nothing outside the current directory.
#include "workdir/modules.h"

#include "fuzz/harness.h"
#include "platform/paths.h"
#include "repository/root.h"

namespace zeb {
namespace {

int check_part(const ModulePart& part) {
  const auto below_root = path_below(part.repository, root().directory);
  assert(below_root && pathname_levels(std::string(*below_root)) == 0);
  for (const std::string& file : part.files)
    assert(!isabsolute(file) && pathname_levels(file) == 0);
  return 0;
}

}  // namespace

void fuzz_modules(std::string_view input) {
  const Arguments names = take_words(input);
  put_file(admin_file_path("modules"), input);
  put_file("repo/dir/sub/file,v", "");
  put_working_directory(".", "dir", "");
  attempt([] { cat_module(ModuleListing::plain); });
  attempt([] { cat_module(ModuleListing::with_status); });

  Modules modules = Modules::open_module();
  for (const std::string& name : names) {
    modules.do_module(name, {.type = ModuleType::patch, .proc = check_part});
    modules.do_module(name,
                      {.type = ModuleType::checkout, .proc = check_part, .run_programs = true});
  }
}

}  // namespace zeb
