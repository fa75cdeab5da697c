/*
 * Names and makes the backups: back_up() overwrites one of the same name, and
 * back_up_for_replacement() first moves it away if it differs.
 */
#include "commands/update_backup.h"

#include "base/strings.h"
#include "platform/filesystem.h"

namespace zeb {
namespace {

std::string backup_name(const std::string& file, const std::string& version) {
  return concat(".#", file, ".", version);
}

std::string unused_name(const std::string& backup) {
  for (int number = 1;; ++number) {
    std::string name = format("%s.~%d~", backup.c_str(), number);
    if (!isfile(name)) return name;
  }
}

}  // namespace

std::string back_up(const std::string& file, const std::string& version) {
  std::string backup = backup_name(file, version);
  unlink_file(backup);
  copy_aside(file, backup);
  return backup;
}

std::string back_up_for_replacement(const std::string& file, const std::string& version) {
  const std::string older = backup_name(file, version);
  // xcmp() is nonzero when the contents differ. If ".#a.c.1.2.~1~" is taken, the older backup
  // becomes ".#a.c.1.2.~2~".
  if (isfile(older) && xcmp(older, file)) rename_file(older, unused_name(older));
  return back_up(file, version);
}

}  // namespace zeb
