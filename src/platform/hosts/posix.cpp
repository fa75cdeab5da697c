#include "platform/hosts/conventions.h"

namespace zeb {

const HostConventions host = {
    .crlf_line_ends = false,
    .folded_names = false,
    .drive_letters = false,
    .null_device = "/dev/null",
    .default_editor = "vi",
};

}  // namespace zeb
