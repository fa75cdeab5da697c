// Starting a server through the remote-shell service of its host. Every failure is fatal.
#pragma once

#include "platform/socket.h"

namespace zeb {

/// The service trusts only privileged ports, so the caller needs the right to bind one.
Socket os2_start_server();

void os2_shutdown_server(Socket& socket);

}  // namespace zeb
