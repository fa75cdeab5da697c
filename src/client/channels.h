// The buffers at the bottom of a connection: over its socket, and for its log.
#pragma once

#include "client/buffer.h"
#include "platform/file.h"
#include "platform/socket.h"

namespace zeb {

/// For either direction. The socket must outlive the buffer, and is its owner's to close.
Buffer socket_buffer_initialize(Socket& socket);

/// Copies to `log` all that passes to or from `below`. A failure of the log is only a warning.
Buffer log_buffer_initialize(Buffer below, File log);

}  // namespace zeb
