#include "platform/hosts/conventions.h"

namespace zeb {

const HostConventions host = {
    .crlf_line_ends = true,
    .folded_names = true,
    .drive_letters = true,
    .null_device = "nul",
    .default_editor = "e",
};

}  // namespace zeb
