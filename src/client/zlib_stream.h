// One stream of zlib's, in either direction. Results are zlib's own status codes.
#pragma once

#include <zlib.h>

#include <string>
#include <string_view>

namespace zeb {

class ZlibStream {
 public:
  /// With zlib's header and checksum around the compressed data, or without.
  enum class Framing { zlib, raw };

  /// Each is fatal if zlib cannot start, and names the `purpose` then.
  static ZlibStream deflating(int level, Framing framing, const char* purpose) {
    return {level, framing, purpose};
  }
  static ZlibStream inflating(Framing framing, const char* purpose) { return {framing, purpose}; }
  ZlibStream(const ZlibStream&) = delete;
  ZlibStream& operator=(const ZlibStream&) = delete;
  ~ZlibStream() { end_(&stream_); }

  /// Takes all of `input`, and appends to `output` whatever `flush` brings out. Z_OK for success.
  int deflate_all(std::string_view input, std::string& output, int flush);

  /// Appends at most one block to `output`, however much `input` would give, and removes from
  /// `input` what it has used. Z_OK, Z_STREAM_END, or a failure.
  int inflate_some(std::string_view& input, std::string& output);

  /// The message for a failure: `text`, and zlib's own words.
  std::string compress_error(int status, const char* text) const;

 private:
  ZlibStream(int level, Framing framing, const char* purpose);
  ZlibStream(Framing framing, const char* purpose);
  int step(int (*work)(z_stream*, int), std::string_view& input, std::string& output, int flush);

  z_stream stream_{};
  int (*end_)(z_stream*);
};

}  // namespace zeb
