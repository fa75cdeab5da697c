#include "client/patch_program.h"

#include "base/messages.h"
#include "platform/filesystem.h"
#include "platform/paths.h"
#include "platform/process.h"
#include "platform/transient.h"

namespace zeb {
namespace {

void write_new_file(const std::string& path, std::string_view bytes) {
  File file = create_file(path, Mode::binary);
  file.write(bytes);
  if (!file.close()) fatal(errno, "writing %s", path.c_str());
}

}  // namespace

MaybeString run_patch_program(const std::string& name, std::string_view text,
                              std::string_view patch) {
  if (patch.empty()) return std::string(text);
  const std::string patch_name = ".new." + name;
  const TemporaryDirectory directory({name, patch_name, name + "~", name + ".rej"});
  const saved_dir outer(directory.path());
  write_new_file(name, text);
  write_new_file(patch_name, patch);

  const CommandLine command{{"patch", "-f", "-s", "-b", "-z", "~", "--", name, patch_name}};
  const int status = run_exec(command, {.input = null_device(), .always = true});
  if (status < 0) fatal(errno, "could not patch %s", name.c_str());
  if (status == 0 && isfile(name) && !islink(name)) return get_file(name, name, Mode::binary);
  error("could not patch %s; will refetch", name.c_str());
  return std::nullopt;
}

}  // namespace zeb
