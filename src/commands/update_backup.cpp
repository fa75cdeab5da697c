#include "commands/update_backup.h"

#include "base/strings.h"
#include "platform/filesystem.h"

namespace zeb {
namespace {

std::string unused_name(const std::string& backup) {
  for (int number = 1;; ++number) {
    std::string name = format("%s.~%d~", backup.c_str(), number);
    if (!isfile(name)) return name;
  }
}

}  // namespace

std::string back_up(const std::string& file, const std::string& version) {
  std::string backup = concat(".#", file, ".", version);
  if (isfile(backup) && xcmp(backup, file)) {
    rename_file(backup, unused_name(backup));
  }
  unlink_file(backup);
  copy_file(file, backup);
  return backup;
}

}  // namespace zeb
