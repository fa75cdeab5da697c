// The socket to the server of the root in use, whichever the access method. Failures are fatal.
#pragma once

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

Socket create_socket();

}  // namespace zeb
