// Reaching the server of the root in use: through its password service or a remote shell.
// Failures are fatal.
#pragma once

#include <cstdint>
#include <string>

#include "client/buffer.h"
#include "platform/socket.h"

namespace zeb {

class Transport {
 public:
  /// Connects, and returns once the server has let the user in.
  Transport();
  Transport(const Transport&) = delete;
  Transport& operator=(const Transport&) = delete;

  /// A buffer for each direction, with its log if ZEB_CLIENT_LOG asks for one.
  /// The transport must outlive them.
  Buffer to_server();
  Buffer from_server();

  void close();

 private:
  Socket socket_;
};

std::uint16_t auth_server_port_number();

/// Fatal if -x or -a asks for encrypted or authenticated traffic, which this client cannot give.
/// Every connection is refused so before anything is sent, so that no password goes out in the
/// clear to someone who asked for it not to.
void refuse_protected_traffic();

/// Returns if the root's password server accepts this scrambled password.
void verify_password(const std::string& scrambled);

}  // namespace zeb
