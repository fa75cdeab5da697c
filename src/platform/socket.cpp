#include "platform/socket.h"

#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

#include <cerrno>

namespace zeb {
namespace {

/// Calls `bind` or `connect`.
bool attach(int (*call)(int, const sockaddr*, socklen_t), int socket, const Address& address) {
  sockaddr_in native{};
  native.sin_family = AF_INET;
  native.sin_addr.s_addr = address.host;
  native.sin_port = htons(address.port);
  return call(socket, reinterpret_cast<const sockaddr*>(&native), sizeof native) == 0;
}

}  // namespace

std::optional<Address> resolve_address(const std::string& host, std::uint16_t port) {
  addrinfo wanted{};
  wanted.ai_family = AF_INET;
  wanted.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (::getaddrinfo(host.c_str(), nullptr, &wanted, &found) != 0) return std::nullopt;
  const Address address{.host = reinterpret_cast<sockaddr_in*>(found->ai_addr)->sin_addr.s_addr,
                        .port = port};
  ::freeaddrinfo(found);
  return address;
}

std::uint16_t service_port(const char* service, std::uint16_t usual) {
  const servent* entry = ::getservbyname(service, "tcp");
  return entry ? ntohs(static_cast<std::uint16_t>(entry->s_port)) : usual;
}

Socket Socket::create() {
  Socket socket(Descriptor(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)));
  // Callers gather their own bytes, and the last small piece must not wait for more.
  const int on = 1;
  if (socket) ::setsockopt(socket.descriptor(), IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
  return socket;
}

bool Socket::bind(const Address& local) { return attach(::bind, descriptor(), local); }
bool Socket::connect(const Address& remote) { return attach(::connect, descriptor(), remote); }

bool Socket::send(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t count = ::send(descriptor(), bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (count < 0 && errno != EINTR) return false;
    if (count > 0) bytes.remove_prefix(static_cast<std::size_t>(count));
  }
  return true;
}

std::optional<std::size_t> Socket::receive(std::span<char> buffer) {
  for (;;) {
    const ssize_t count = ::recv(descriptor(), buffer.data(), buffer.size(), 0);
    if (count >= 0) return count;
    if (errno != EINTR) return std::nullopt;
  }
}

bool Socket::shutdown(Directions directions) {
  const int how = directions == Directions::both ? SHUT_RDWR : SHUT_WR;
  return ::shutdown(descriptor(), how) == 0 || errno == ENOTCONN;
}

}  // namespace zeb
