// Bytes as a gzip image, a compressed stream and packets; and the same bytes there and back.
#include "client/compression.h"

#include "client/gzip_image.h"
#include "client/packets.h"
#include "fuzz/harness.h"

namespace zeb {
namespace {

Buffer holding(std::string_view bytes) {
  Buffer buffer;
  buffer.buf_output(bytes);
  return buffer;
}

void drain(Buffer buffer) {
  for (std::string line; buffer.buf_read_line(line) == 0;) {
  }
  buffer.buf_shutdown();
}

int unchanged(std::string_view packet, std::string& translated) {
  translated = packet;
  return 0;
}

}  // namespace

void fuzz_compression(std::string_view input) {
  StringSink contents;
  const bool whole = attempt([&] { gunzip_and_write(input, contents, "image"); });
  // An image that arrives in pieces gives what it gives whole.
  StringSink pieces;
  const bool in_pieces = attempt([&] {
    Gunzip gunzip(pieces, "image");
    const std::size_t size = input.empty() ? 1 : 1 + static_cast<unsigned char>(input.back()) % 7;
    for (std::size_t at = 0; at < input.size(); at += size) gunzip.write(input.substr(at, size));
    gunzip.finish();
  });
  assert(in_pieces == whole && (!whole || pieces.text() == contents.text()));
  drain(decompress_buffer_initialize(holding(input)));
  drain(packetizing_buffer_initialize(holding(input), unchanged));

  contents.take();
  attempt([&] { gunzip_and_write(gzip_image(input, 1, "image"), contents, "image"); });
  assert(contents.text() == input);
}

}  // namespace zeb
