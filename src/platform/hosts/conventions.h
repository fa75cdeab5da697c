// How the host treats text and file names. Only `platform/` looks at this; each program is linked
// with one of the definitions beside this file.
#pragma once

namespace zeb {

struct HostConventions {
  bool crlf_line_ends;  ///< Text is CR LF on disk and LF in memory.
  bool folded_names;    ///< File names ignore letter case, and `\` is the same as `/`.
  bool drive_letters;   ///< A path may begin with a letter and a colon.
  const char* null_device;
  const char* default_editor;
};

extern const HostConventions host;

}  // namespace zeb
