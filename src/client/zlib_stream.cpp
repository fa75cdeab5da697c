/*
 * Runs one zlib stream in either direction. A constructor prepares stream_ and stores the matching
 * end function for the destructor. step then makes a single call of deflate or inflate, catching
 * the result in a block on the stack. deflate_all repeats that step until input and pending output
 * are gone, while inflate_some takes one step and leaves the loop to its caller.
 */
#include "client/zlib_stream.h"

#include <algorithm>
#include <array>
#include <limits>

#include "base/messages.h"
#include "base/strings.h"

namespace zeb {
namespace {

constexpr int memory_level = 8;

// A negative size is zlib's way of asking for raw data, without header and checksum.
int window_bits(ZlibStream::Framing framing) {
  return framing == ZlibStream::Framing::raw ? -MAX_WBITS : MAX_WBITS;
}

}  // namespace

ZlibStream::ZlibStream(int level, Framing framing, const char* purpose) : end_(::deflateEnd) {
  const int status = deflateInit2(&stream_, level, Z_DEFLATED, window_bits(framing), memory_level,
                                  Z_DEFAULT_STRATEGY);
  if (status != Z_OK) fatal("%s", compress_error(status, purpose).c_str());
}

ZlibStream::ZlibStream(Framing framing, const char* purpose) : end_(::inflateEnd) {
  const int status = inflateInit2(&stream_, window_bits(framing));
  if (status != Z_OK) fatal("%s", compress_error(status, purpose).c_str());
}

int ZlibStream::step(int (*work)(z_stream*, int), std::string_view& input, std::string& output,
                     int flush) {
  std::array<char, 32 * std::size_t{1024}> block;
  // avail_in is only a uInt, so a longer input goes in parts. The caller's flush waits for the
  // last part, since Z_FINISH any earlier would end the stream too soon.
  const std::size_t offered = std::min<std::size_t>(input.size(), std::numeric_limits<uInt>::max());
  stream_.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(input.data()));
  stream_.avail_in = static_cast<uInt>(offered);
  stream_.next_out = reinterpret_cast<Bytef*>(block.data());
  stream_.avail_out = block.size();
  const int status = work(&stream_, offered < input.size() ? Z_NO_FLUSH : flush);
  input.remove_prefix(offered - stream_.avail_in);
  output.append(block.data(), block.size() - stream_.avail_out);
  return status == Z_BUF_ERROR ? Z_OK : status;  // It only means that there was nothing to do.
}

int ZlibStream::deflate_all(std::string_view input, std::string& output, int flush) {
  int status = Z_OK;
  // A full block may hide more output, so an empty input alone does not end the loop.
  do {
    status = step(::deflate, input, output, flush);
  } while (status == Z_OK && (!input.empty() || stream_.avail_out == 0));
  return status == Z_STREAM_END ? Z_OK : status;
}

int ZlibStream::inflate_some(std::string_view& input, std::string& output) {
  return step(::inflate, input, output, Z_NO_FLUSH);
}

std::string ZlibStream::compress_error(int status, const char* text) const {
  return stream_.msg ? concat(text, ": ", stream_.msg) : format("%s: error %d", text, status);
}

}  // namespace zeb
