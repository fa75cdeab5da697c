// A queue of bytes in front of a source or a sink.
//
// Every `int` result here is 0 for success, `end_of_stream`, or the system's error number.
#pragma once

#include <cerrno>
#include <memory>
#include <string>
#include <string_view>

namespace zeb {

inline constexpr int end_of_stream = -1;

/// Where a buffer's bytes come from or go to. Each kind overrides what it can do.
class Channel {
 public:
  virtual ~Channel() = default;

  /// Appends what has arrived to `queue`: in blocking mode, at least one byte.
  virtual int input(std::string& /*queue*/) { return ENOTSUP; }
  /// Removes from `bytes` what it has written: in blocking mode, everything.
  virtual int output(std::string_view& /*bytes*/) { return ENOTSUP; }
  /// Pushes what was written on to its final destination.
  virtual int flush() { return 0; }
  virtual int block(bool /*blocking*/) { return ENOTSUP; }
  virtual int shutdown() { return 0; }
};

class Buffer {
 public:
  /// A queue in memory: its stream ends with the queued bytes, and sending leaves them queued.
  Buffer() = default;
  explicit Buffer(std::unique_ptr<Channel> channel) : channel_(std::move(channel)) {}

  /// Valid until more bytes are queued.
  std::string_view queued() const { return std::string_view(bytes_).substr(start_); }
  std::size_t buf_length() const { return bytes_.size() - start_; }
  bool buf_empty_p() const { return buf_length() == 0; }

  /// Removes at most `count` bytes from the front, and returns them; valid as `queued` is.
  std::string_view take(std::size_t count = std::string_view::npos);

  /// Queues the bytes; nothing is written yet.
  void buf_output(std::string_view bytes);
  /// Hands the queue to the channel. A failure empties it.
  int buf_send_output();
  /// Sends the queue and flushes the channel; with `block`, in blocking mode whatever its own.
  int buf_flush(bool block);

  /// Queues whatever the channel has.
  int buf_input_data();
  /// The next line without its line feed. After a failure, what there was of it stays queued.
  int buf_read_line(std::string& line);
  /// Between one and `wanted` bytes, valid as `queued` is.
  int buf_read_data(std::size_t wanted, std::string_view& bytes);

  int set_block(bool blocking);
  int buf_shutdown() { return channel_ ? channel_->shutdown() : 0; }

 private:
  void drop_taken_bytes();
  int read_more();

  std::unique_ptr<Channel> channel_;
  std::string bytes_;
  std::size_t start_ = 0;  // The bytes before it have been taken.
  bool blocking_ = true;
};

/// A channel that is laid over another buffer, and passes on what it does not override.
class Layer : public Channel {
 public:
  explicit Layer(Buffer below) : below_(std::move(below)) {}

  int flush() override { return below_.buf_flush(false); }
  int block(bool blocking) override { return below_.set_block(blocking); }
  int shutdown() override { return below_.buf_shutdown(); }

 protected:
  int send_below(std::string_view bytes) {
    below_.buf_output(bytes);
    return below_.buf_send_output();
  }

  Buffer below_;
};

}  // namespace zeb
