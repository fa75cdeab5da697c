/*
 * Layers a translated packet stream over another buffer. On the way out, bytes are cut into
 * packets, counted, translated and counted again; on the way in, the outer count shows when a
 * packet is complete, and the inner one which translated bytes are contents.
 */
#include "client/packets.h"

#include <cassert>
#include <optional>

#include "base/messages.h"
#include "base/strings.h"

namespace zeb {
namespace {

constexpr std::size_t count_size = 2;
constexpr std::size_t largest_packet = 4096;
constexpr std::size_t packet_slop = 100;

std::string with_count(std::string_view bytes) {
  // A size of 300 becomes the bytes 1 and 44. Two bytes hold at most 65535, well above the largest
  // packet with its slop.
  return concat(static_cast<char>(bytes.size() >> 8), static_cast<char>(bytes.size()), bytes);
}

/// The bytes of the packet with which `stream` begins, if it is complete.
std::optional<std::string_view> first_packet(std::string_view stream) {
  if (stream.size() < count_size) return std::nullopt;
  const std::size_t count =
      static_cast<unsigned char>(stream[0]) * 256U + static_cast<unsigned char>(stream[1]);
  if (stream.size() < count_size + count) return std::nullopt;
  return stream.substr(count_size, count);
}

class Packetizer final : public Layer {
 public:
  Packetizer(Buffer below, Translation translate)
      : Layer(std::move(below)), translate_(std::move(translate)) {}

  int output(std::string_view& bytes) override {
    while (!bytes.empty()) {
      const std::string plain = with_count(bytes.substr(0, largest_packet));
      // What was taken is the packet less its count: 5000 bytes go out as 4096 and 904.
      bytes.remove_prefix(plain.size() - count_size);
      std::string translated;
      if (const int failure = translate_(plain, translated)) return failure;
      assert(translated.size() <= plain.size() + packet_slop);
      below_.buf_output(with_count(translated));
    }
    return below_.buf_send_output();
  }

  int input(std::string& queue) override {
    // An empty packet adds nothing to the queue, so the loop goes on to the next one.
    for (const std::size_t before = queue.size(); queue.size() == before;) {
      const std::size_t held = below_.buf_length();
      const auto packet = first_packet(below_.queued());
      const int failure = packet ? unpack(*packet, queue) : below_.buf_input_data();
      // An unchanged length means that nothing more has arrived, and the caller gets 0 with the
      // queue as it was.
      if (failure != 0 || below_.buf_length() == held) return failure;
    }
    return 0;
  }

 private:
  int unpack(std::string_view packet, std::string& queue) {
    below_.take(count_size + packet.size());
    std::string translated;
    if (const int failure = translate_(packet, translated)) return failure;
    const auto plain = first_packet(translated);
    // The inner count may leave translated bytes over, which are dropped, but may not claim more
    // than the packet held.
    if (!plain || plain->size() > packet.size()) fatal("Input translation failure");
    queue.append(*plain);
    return 0;
  }

  Translation translate_;
};

}  // namespace

Buffer packetizing_buffer_initialize(Buffer below, Translation translate) {
  return Buffer(std::make_unique<Packetizer>(std::move(below), std::move(translate)));
}

}  // namespace zeb
