/*
 * Turns hexadecimal text into an MD5 digest, and digests the bytes that pass through a sink so
 * that they can be compared with it.
 */
#include "client/checksum.h"

#include "base/strings.h"

namespace zeb {

std::optional<Checksum> parse_checksum(std::string_view text) {
  Checksum checksum;
  if (text.size() != 2 * checksum.size()) return std::nullopt;
  for (std::size_t i = 0; i < checksum.size(); ++i) {
    const auto byte = parse_number<std::uint8_t>(text.substr(2 * i, 2), 16);
    if (!byte) return std::nullopt;
    checksum[i] = *byte;
  }
  return checksum;
}

CheckedSink::CheckedSink(Sink& destination, const std::optional<Checksum>& expected)
    : destination_(destination), expected_(expected) {
  MD5Init(&context_);
}

void CheckedSink::write(std::string_view bytes) {
  destination_.write(bytes);
  if (!expected_ || bytes.empty()) return;
  MD5Update(&context_, reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
}

bool CheckedSink::is_as_expected() const {
  // Finishing alters the context, so a copy is finished; the check can be repeated or followed by
  // more writes. Without an expected checksum the answer is true.
  MD5_CTX finished = context_;
  Checksum found;
  MD5Final(found.data(), &finished);
  return !expected_ || found == *expected_;
}

}  // namespace zeb
