// TCP over IPv4. Nothing here prints: a failure is a false or absent result with `errno` set.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/file.h"

namespace zeb {

struct Address {
  std::uint32_t host = 0;  ///< In network byte order; 0 stands for any address of this machine.
  std::uint16_t port = 0;
};

/// The first address of a host, given by name or in dotted form.
std::optional<Address> resolve_address(const std::string& host, std::uint16_t port);

/// The port that the system's services database gives, or else `usual`.
std::uint16_t service_port(const char* service, std::uint16_t usual);

class Socket {
 public:
  explicit Socket(Descriptor descriptor) : descriptor_(std::move(descriptor)) {}
  static Socket create();

  explicit operator bool() const { return static_cast<bool>(descriptor_); }
  int descriptor() const { return descriptor_.number(); }

  bool bind(const Address& local);
  bool connect(const Address& remote);

  /// Sends all the bytes. A peer that has gone is a failure like any other, never a signal.
  bool send(std::string_view bytes);

  /// Waits for at least one byte, and returns how many came; 0 once the peer has closed.
  std::optional<std::size_t> receive(std::span<char> buffer);

  enum class Directions { sending, both };

  /// A connection that the peer has ended already counts as shut down.
  bool shutdown(Directions directions);
  bool close() { return descriptor_.close(); }

 private:
  Descriptor descriptor_;
};

}  // namespace zeb
