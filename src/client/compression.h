// Compression of a whole byte stream. A failure of zlib is a warning, and EIO to the caller.
#pragma once

#include "client/buffer.h"

namespace zeb {

/// Compresses what is written. What `below` has queued already goes ahead of it, unchanged.
Buffer compress_buffer_initialize(Buffer below, int level);

/// Decompresses what is read, beginning with what `below` has queued.
Buffer decompress_buffer_initialize(Buffer below);

}  // namespace zeb
