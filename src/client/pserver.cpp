#include "client/pserver.h"

#include <cstring>

#include "base/messages.h"
#include "base/output.h"
#include "client/connection.h"
#include "client/passwords.h"
#include "client/transport.h"
#include "platform/users.h"
#include "repository/root.h"

namespace zeb {
namespace {

const char* host() { return c_str(root().hostname); }

Socket connect_to_host() {
  Socket socket = create_socket();
  const std::uint16_t port = auth_server_port_number();
  const auto address = resolve_address(host(), port);
  if (!address) {
    zeb_outerr(format("Unknown host %s.\n", host()));
    error_exit();
  }
  if (!socket.connect(*address)) fatal(errno, "connect to %s:%d failed", host(), port);
  return socket;
}

/// Byte by byte, since whatever follows the last reply belongs to the connection and its log.
std::string recv_line(Socket& socket) {
  for (std::string line;;) {
    char c = 0;
    const auto count = socket.receive({&c, 1});
    if (!count) fatal(errno, "recv() from server %s", host());
    if (*count == 0) fatal("end of file from server");
    if (c == '\n') return line;
    line += c;
  }
}

enum class Refusal { rejected, not_understood };

[[noreturn]] void give_up(Socket& socket, Refusal refusal, const std::string& reply) {
  const bool rejected = refusal == Refusal::rejected;
  const std::string reason =
      rejected ? format("authorization failed: server %s rejected access", host())
               : format("unrecognized auth response from %s: %s", host(), reply.c_str());
  if (socket.shutdown(Socket::Directions::both)) fatal("%s", reason.c_str());
  error("%s", reason.c_str());
  fatal(errno, rejected ? "shutdown() failed (server %s)" : "shutdown() failed, server %s", host());
}

void await_acceptance(Socket& socket) {
  std::string reply = recv_line(socket);
  for (; reply.starts_with("E "); reply = recv_line(socket)) zeb_outerr(reply.substr(2) + "\n");
  if (reply == "I LOVE YOU") return;
  if (reply == "I HATE YOU") give_up(socket, Refusal::rejected, reply);
  if (!reply.starts_with("error ")) give_up(socket, Refusal::not_understood, reply);

  std::string_view message = std::string_view(reply).substr(std::strlen("error "));
  take_until(message, " ");
  zeb_outerr(concat(message, "\n"));
  give_up(socket, Refusal::rejected, reply);
}

void authenticate(Socket& socket, const char* purpose, std::string scrambled) {
  require_one_line(root().original);
  std::string request = concat("BEGIN ", purpose, " REQUEST\n", root().directory, "\n",
                               *root().username, "\n", scrambled, "\nEND ", purpose, " REQUEST\n");
  if (!socket.send(request)) fatal(errno, "cannot send");
  wipe(request);
  wipe(scrambled);
  await_acceptance(socket);
}

}  // namespace

std::uint16_t auth_server_port_number() { return service_port("zebpserver", 2401); }

Socket connect_to_pserver() {
  Socket socket = connect_to_host();
  authenticate(socket, "AUTH", get_zeb_password());
  return socket;
}

void verify_password(const std::string& scrambled) {
  Socket socket = connect_to_host();
  authenticate(socket, "VERIFICATION", scrambled);
  if (!socket.shutdown(Socket::Directions::both)) {
    error(errno, "shutdown() failed, server %s", host());
  }
}

}  // namespace zeb
