#include "client/transport.h"

#include "base/messages.h"
#include "client/channels.h"
#include "client/pserver.h"
#include "client/remote_shell.h"
#include "platform/users.h"
#include "repository/root.h"

namespace zeb {
namespace {

Socket connect_by_method() {
  switch (root().method) {
    case Method::pserver: return connect_to_pserver();
    case Method::server: return os2_start_server();
    case Method::ext:
      error(":ext: method not supported by this port of ZEB");
      fatal("try :server: instead");
    default: fatal("(start_server internal error): unknown access method");
  }
}

Buffer logged_buffer(Socket& socket, const char* suffix, const char* direction) {
  Buffer buffer = socket_buffer_initialize(socket);
  const MaybeString stem = environment("ZEB_CLIENT_LOG");
  if (!stem) return buffer;
  const std::string path = *stem + suffix;
  File log = File::create(path, Mode::binary);
  if (log) return log_buffer_initialize(std::move(buffer), std::move(log));
  error(errno, "opening %s logfile %s", direction, path.c_str());
  return buffer;
}

}  // namespace

Transport::Transport() : socket_(connect_by_method()) {}

Buffer Transport::to_server() { return logged_buffer(socket_, ".in", "to-server"); }
Buffer Transport::from_server() { return logged_buffer(socket_, ".out", "from-server"); }

void Transport::close() {
  if (root().method == Method::server) return os2_shutdown_server(socket_);
  const char* host = c_str(root().hostname);
  if (!socket_.shutdown(Socket::Directions::sending)) {
    fatal(errno, "shutting down connection to %s", host);
  }
  if (!socket_.close()) fatal(errno, "closing down connection to %s", host);
}

Socket create_socket() {
  Socket socket = Socket::create();
  if (!socket) fatal(errno, "cannot create socket");
  return socket;
}

}  // namespace zeb
