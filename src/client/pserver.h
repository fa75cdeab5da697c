// Reaching a server through its password service. Every failure is fatal.
#pragma once

#include <cstdint>
#include <string>

#include "platform/socket.h"

namespace zeb {

std::uint16_t auth_server_port_number();

/// Connects to the root's host, and gives it the stored password.
Socket connect_to_pserver();

/// Returns if the server accepts this scrambled password.
void verify_password(const std::string& scrambled);

}  // namespace zeb
