#include "client/remote_shell.h"

#include "base/messages.h"
#include "client/transport.h"
#include "platform/users.h"
#include "repository/root.h"

namespace zeb {
namespace {

constexpr std::uint16_t highest_privileged_port = 1023;
constexpr std::uint16_t lowest_trusted_port = 512;

struct ShellRequest {
  std::string local_user = {};
  std::string remote_user = {};
  std::string command = {};
};

std::uint16_t shell_port() {
  const MaybeString text = environment("ZEB_RCMD_PORT");
  if (!text) return service_port("shell", 514);
  const auto port = parse_number<std::uint16_t>(*text);
  if (!port) fatal("invalid port number in ZEB_RCMD_PORT (%s)", text->c_str());
  return *port;
}

Socket bind_and_connect(const Address& server) {
  for (std::uint16_t port = highest_privileged_port; port >= lowest_trusted_port; --port) {
    Socket socket = create_socket();
    const bool bound = socket.bind({.port = port});
    if (bound && socket.connect(server)) return socket;
    if (errno != EADDRINUSE) fatal(errno, "cannot %s to socket", bound ? "connect" : "bind");
  }
  fatal("cannot find free port");
}

void rcmd_authenticate(Socket& socket, const ShellRequest& request) {
  // The 0 says that there is no second connection for standard error.
  if (!socket.send(concat("0", '\0', request.local_user, '\0', request.remote_user, '\0',
                          request.command, '\0'))) {
    fatal(errno, "cannot send authentication info to rshd");
  }
  char reply = 0;
  const auto count = socket.receive({&reply, 1});
  if (!count) fatal(errno, "cannot receive authentication info from rshd");
  if (*count == 1 && reply == 0) return;
  error("cannot log in as local user '%s', remote user '%s'", request.local_user.c_str(),
        request.remote_user.c_str());
  fatal("Permission denied by rshd");
}

Socket rcmd(const std::string& host, std::uint16_t port, const ShellRequest& request) {
  const auto address = resolve_address(host, port);
  if (!address) fatal("no such host %s", host.c_str());
  Socket socket = bind_and_connect(*address);
  rcmd_authenticate(socket, request);
  return socket;
}

}  // namespace

Socket os2_start_server() {
  const ShellRequest request{.local_user = getcaller(),
                             .remote_user = root().username.value_or(getcaller()),
                             .command = environment("ZEB_SERVER").value_or("zeb") + " server"};
  const std::uint16_t port = shell_port();
  trace("os2_start_server(): connecting to %s:%d\n", c_str(root().hostname), port);
  trace("local_user = %s, remote_user = %s, ZEBROOT = %s\n", request.local_user.c_str(),
        request.remote_user.c_str(), root().directory.c_str());
  return rcmd(*root().hostname, port, request);
}

void os2_shutdown_server(Socket& socket) {
  if (!socket.shutdown(Socket::Directions::both)) {
    fatal(errno, "couldn't shutdown server connection");
  }
  if (!socket.close()) fatal(errno, "couldn't close server connection");
}

}  // namespace zeb
