/*
 * Provides the channel that talks to a socket and the layer that copies passing traffic to a log.
 * Both output methods empty the caller's view before sending, so nothing is handed back as unsent,
 * even on failure.
 */
#include "client/channels.h"

#include <array>

#include "base/messages.h"

namespace zeb {
namespace {

class SocketChannel final : public Channel {
 public:
  explicit SocketChannel(Socket& socket) : socket_(socket) {}

  int input(std::string& queue) override {
    const auto count = socket_.receive(block_);
    if (!count) return errno;
    queue.append(block_.data(), *count);
    // Zero bytes received mean that the peer has finished; an error gives no count at all.
    return *count == 0 ? end_of_stream : 0;
  }

  int output(std::string_view& bytes) override {
    return socket_.send(std::exchange(bytes, {})) ? 0 : errno;
  }

 private:
  Socket& socket_;
  std::array<char, 64 * std::size_t{1024}> block_;
};

class Log final : public Layer {
 public:
  Log(Buffer below, File log) : Layer(std::move(below)), log_(std::move(log)) {}

  int input(std::string& queue) override {
    // Bytes still queued below are passed on before more are asked for, so a read does not wait
    // while data is at hand.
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
      // Dropping the log makes later calls skip it, so the failure is reported once and the
      // traffic goes on.
      log_ = {};
    }
    return bytes;
  }

  File log_;
};

}  // namespace

Buffer socket_buffer_initialize(Socket& socket) {
  return Buffer(std::make_unique<SocketChannel>(socket));
}

Buffer log_buffer_initialize(Buffer below, File log) {
  return Buffer(std::make_unique<Log>(std::move(below), std::move(log)));
}

}  // namespace zeb
