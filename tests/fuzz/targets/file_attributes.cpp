// A line of file names, then a directory's `ZEB/fileattr`. What watches and edits make of it
// survives being written and read again.
#include "repository/fileattr.h"

#include "fuzz/harness.h"
#include "repository/watches.h"

namespace zeb {
namespace {

constexpr const char* repository = "repo/dir";

}  // namespace

void fuzz_file_attributes(std::string_view input) {
  Arguments names = take_words(input);
  names.emplace_back(directory_defaults);
  put_file(concat(repository, "/ZEB/fileattr"), input);

  FileAttributes attributes(repository);
  for (const std::string& name : names) {
    is_watched(attributes, name);
    editors_of(attributes, name);
    watchers_of(attributes, name);
    attributes.fileattr_newfile(name);
    watch_modify_watchers(attributes, name, {.add = {.edit = true}, .remove_temporary = true});
    editor_set(attributes, name, "ann", "now+host+/work");
    set_watched(attributes, name, !is_watched(attributes, name));
  }
  [[maybe_unused]] const bool stored = attributes.fileattr_write();
  assert(stored);

  FileAttributes written(repository);
  for (const std::string& name : names) {
    assert(written.fileattr_getall(name) == attributes.fileattr_getall(name));
  }
}

}  // namespace zeb
