// MD5 digests, with which a server vouches for the contents of a file.
#pragma once

#include <md5.h>

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "base/sink.h"

namespace zeb {

using Checksum = std::array<std::uint8_t, MD5_DIGEST_LENGTH>;

/// Nothing unless the text is 32 hexadecimal digits.
std::optional<Checksum> parse_checksum(std::string_view text);

/// Passes bytes on to another sink, and holds them against a checksum if there is one.
class CheckedSink final : public Sink {
 public:
  CheckedSink(Sink& destination, const std::optional<Checksum>& expected);

  void write(std::string_view bytes) override;
  bool is_as_expected() const;

 private:
  Sink& destination_;
  std::optional<Checksum> expected_;
  MD5_CTX context_;
};

}  // namespace zeb
