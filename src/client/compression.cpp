/*
 * Puts zlib between a buffer and its user, with one layer for each direction. The writing layer
 * deflates into the queue of the buffer below and sends that on; the reading layer inflates what
 * the buffer below has queued and asks it for more when that runs out. Both keep their zlib state
 * from call to call, so bytes have to pass through in order.
 */
#include "client/compression.h"

#include <utility>

#include "base/messages.h"
#include "client/zlib_stream.h"

namespace zeb {
namespace {

constexpr const char* starting = "compression initialization";

int report(const ZlibStream& zlib, int status, const char* activity) {
  error("%s", zlib.compress_error(status, activity).c_str());
  return EIO;
}

class Compressor final : public Layer {
 public:
  Compressor(Buffer below, int level)
      : Layer(std::move(below)),
        zlib_(ZlibStream::deflating(level, ZlibStream::Framing::zlib, starting)) {}

  int output(std::string_view& bytes) override {
    // The caller's view is emptied, which marks its bytes as taken. Zlib may hold some of them
    // back until a flush.
    if (const int failure = queue(std::exchange(bytes, {}), Z_NO_FLUSH, "deflate")) return failure;
    return below_.buf_send_output();
  }

  int flush() override {
    if (const int failure = queue({}, Z_SYNC_FLUSH, "deflate flush")) return failure;
    return Layer::flush();
  }

  int shutdown() override {
    // Z_FINISH ends the zlib stream. That end has to be flushed through the lower buffer before
    // the layer shuts down.
    if (const int failure = queue({}, Z_FINISH, "deflate finish")) return failure;
    if (const int failure = below_.buf_flush(true)) return failure;
    return Layer::shutdown();
  }

 private:
  int queue(std::string_view bytes, int flush, const char* activity) {
    std::string compressed;
    const int status = zlib_.deflate_all(bytes, compressed, flush);
    if (status != Z_OK) return report(zlib_, status, activity);
    below_.buf_output(compressed);
    return 0;
  }

  ZlibStream zlib_;
};

class Decompressor final : public Layer {
 public:
  using Layer::Layer;

  int input(std::string& queue) override {
    const std::size_t before = queue.size();
    while (!ended_) {
      std::string_view held = below_.queued();
      const int status = zlib_.inflate_some(held, queue);
      // `held` now covers only what zlib left unread: with 300 bytes queued and 40 left, 260 are
      // taken off.
      below_.take(below_.buf_length() - held.size());
      ended_ = status == Z_STREAM_END;
      if (!ended_ && status != Z_OK) return report(zlib_, status, "inflate");
      if (queue.size() > before) return 0;
      if (ended_ || !held.empty()) continue;
      const int failure = below_.buf_input_data();
      // Without a failure, an empty lower buffer means that nothing has arrived yet: the result is
      // 0 and `queue` is unchanged.
      if (failure != 0 || below_.buf_empty_p()) return failure;
    }
    return end_of_stream;
  }

  /// Reads to the end, so that the peer can finish its stream undisturbed.
  int shutdown() override {
    int failure = 0;
    for (std::string unwanted; failure == 0; unwanted.clear()) failure = input(unwanted);
    return failure == end_of_stream ? Layer::shutdown() : failure;
  }

 private:
  ZlibStream zlib_ = ZlibStream::inflating(ZlibStream::Framing::zlib, starting);
  bool ended_ = false;
};

}  // namespace

Buffer compress_buffer_initialize(Buffer below, int level) {
  return Buffer(std::make_unique<Compressor>(std::move(below), level));
}

Buffer decompress_buffer_initialize(Buffer below) {
  return Buffer(std::make_unique<Decompressor>(std::move(below)));
}

}  // namespace zeb
