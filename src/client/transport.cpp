#include "client/transport.h"

#include <array>
#include <cstring>

#include "base/messages.h"
#include "base/output.h"
#include "base/settings.h"
#include "client/connection.h"
#include "client/passwords.h"
#include "platform/users.h"
#include "repository/root.h"

namespace zeb {
namespace {

const char* host() { return c_str(root().hostname); }

Socket create_socket() {
  Socket socket = Socket::create();
  if (!socket) fatal(errno, "cannot create socket");
  return socket;
}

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

Socket connect_to_pserver() {
  Socket socket = connect_to_host();
  authenticate(socket, "AUTH", get_zeb_password());
  return socket;
}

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

/// The service trusts only privileged ports, so the user needs the right to bind one.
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

Socket rcmd(std::uint16_t port, const ShellRequest& request) {
  const auto address = resolve_address(host(), port);
  if (!address) fatal("no such host %s", host());
  Socket socket = bind_and_connect(*address);
  rcmd_authenticate(socket, request);
  return socket;
}

Socket os2_start_server() {
  const ShellRequest request{.local_user = getcaller(),
                             .remote_user = root().username.value_or(getcaller()),
                             .command = environment("ZEB_SERVER").value_or("zeb") + " server"};
  const std::uint16_t port = shell_port();
  trace("os2_start_server(): connecting to %s:%d\n", host(), port);
  trace("local_user = %s, remote_user = %s, ZEBROOT = %s\n", request.local_user.c_str(),
        request.remote_user.c_str(), root().directory.c_str());
  return rcmd(port, request);
}

void os2_shutdown_server(Socket& socket) {
  if (!socket.shutdown(Socket::Directions::both)) {
    fatal(errno, "couldn't shutdown server connection");
  }
  if (!socket.close()) fatal(errno, "couldn't close server connection");
}

class SocketChannel final : public Channel {
 public:
  explicit SocketChannel(Socket& socket) : socket_(socket) {}

  int input(std::string& queue) override {
    const auto count = socket_.receive(block_);
    if (!count) return errno;
    queue.append(block_.data(), *count);
    return *count == 0 ? end_of_stream : 0;
  }

  int output(std::string_view& bytes) override {
    return socket_.send(std::exchange(bytes, {})) ? 0 : errno;
  }

 private:
  Socket& socket_;
  std::array<char, 64 * std::size_t{1024}> block_;
};

/// Copies all that passes to a file, whose failure is only a warning.
class Log final : public Layer {
 public:
  Log(Buffer below, File log) : Layer(std::move(below)), log_(std::move(log)) {}

  int input(std::string& queue) override {
    const int failure = below_.buf_empty_p() ? below_.buf_input_data() : 0;
    if (failure == 0) queue.append(logged(below_.take()));
    return failure;
  }

  int output(std::string_view& bytes) override {
    return send_below(logged(std::exchange(bytes, {})));
  }

  int shutdown() override {
    const int failure = Layer::shutdown();
    if (log_ && !log_.close()) error(errno, "closing log file");
    return failure;
  }

 private:
  /// Writes them out at once: a log matters most when the program does not end well.
  std::string_view logged(std::string_view bytes) {
    if (!log_) return bytes;
    log_.write(bytes);
    if (!log_.flush()) {
      error(errno, "writing to log file");
      log_ = {};
    }
    return bytes;
  }

  File log_;
};

Socket connect_by_method() {
  refuse_protected_traffic();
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
  Buffer buffer(std::make_unique<SocketChannel>(socket));
  const MaybeString stem = environment("ZEB_CLIENT_LOG");
  if (!stem) return buffer;
  const std::string path = *stem + suffix;
  File log = File::create(path, Mode::binary);
  if (log) return Buffer(std::make_unique<Log>(std::move(buffer), std::move(log)));
  error(errno, "opening %s logfile %s", direction, path.c_str());
  return buffer;
}

}  // namespace

Transport::Transport() : socket_(connect_by_method()) {}

Buffer Transport::to_server() { return logged_buffer(socket_, ".in", "to-server"); }
Buffer Transport::from_server() { return logged_buffer(socket_, ".out", "from-server"); }

void Transport::close() {
  if (root().method == Method::server) return os2_shutdown_server(socket_);
  if (!socket_.shutdown(Socket::Directions::sending)) {
    fatal(errno, "shutting down connection to %s", host());
  }
  if (!socket_.close()) fatal(errno, "closing down connection to %s", host());
}

std::uint16_t auth_server_port_number() { return service_port("zebpserver", 2401); }

void refuse_protected_traffic() {
  if (settings().zebencrypt) fatal("This client does not support encryption");
  if (settings().zebauthenticate) fatal("This client does not support stream authentication");
}

void verify_password(const std::string& scrambled) {
  refuse_protected_traffic();
  Socket socket = connect_to_host();
  authenticate(socket, "VERIFICATION", scrambled);
  if (!socket.shutdown(Socket::Directions::both)) {
    error(errno, "shutdown() failed, server %s", host());
  }
}

}  // namespace zeb
