// Applying a server's patch with the `patch` program.
#pragma once

#include <string>

#include "base/sink.h"
#include "platform/file.h"
#include "platform/transient.h"

namespace zeb {

/// A patch for one working file. The program works on a copy in a directory of its own, where its
/// backup and its rejects can do no harm, and the patch waits there as it arrives, so that neither
/// is ever held in memory whole.
class PatchProgram {
 public:
  /// For the file `name` in the current directory. Failures are fatal.
  explicit PatchProgram(const std::string& name);

  /// Where the patch goes.
  Sink& patch() { return patch_; }

  /// Passes the text of the working file, read in `mode`, with the patch applied to `patched`.
  /// False, after a message, if it does not fit, or is anything but a context or unified patch for
  /// one file; nothing has been passed on then.
  bool apply(Mode mode, Sink& patched);

 private:
  std::string in_directory(const std::string& name) const;

  std::string name_;
  TemporaryDirectory directory_;
  File patch_;
};

}  // namespace zeb
