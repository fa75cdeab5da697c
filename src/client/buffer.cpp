/*
 * Keeps queued bytes in one string with an offset to the first that has not been taken, and moves
 * them between that string and an optional channel. Taking just advances the offset; the space is
 * reclaimed when more bytes are queued, which is what ends the validity of earlier views.
 */
#include "client/buffer.h"

#include <cassert>

namespace zeb {

std::string_view Buffer::take(std::size_t count) {
  const std::string_view bytes = queued().substr(0, count);
  start_ += bytes.size();
  return bytes;
}

/// Not before they are half of what is held, so that moving the rest costs linear time in all.
void Buffer::drop_taken_bytes() {
  // With 10 bytes held, 4 taken leave the string alone, while 5 taken are erased.
  if (start_ < buf_length()) return;
  bytes_.erase(0, start_);
  start_ = 0;
}

void Buffer::buf_output(std::string_view bytes) {
  drop_taken_bytes();
  bytes_.append(bytes);
}

int Buffer::buf_send_output() {
  if (!channel_ || buf_empty_p()) return 0;
  std::string_view unsent = queued();
  const int failure = channel_->output(unsent);
  if (failure != 0) unsent = {};
  assert(unsent.empty() || !blocking_);
  // What the channel left must be the tail of the queue: 3 unsent bytes of 10 put the start at 7.
  // After a failure it is 10, an empty queue.
  start_ = bytes_.size() - unsent.size();
  return failure;
}

int Buffer::buf_flush(bool block) {
  const bool was_blocking = blocking_;
  if (const int failure = set_block(block || was_blocking)) return failure;
  int failure = buf_send_output();
  if (failure == 0 && channel_) failure = channel_->flush();
  const int restoring = set_block(was_blocking);
  return failure != 0 ? failure : restoring;
}

int Buffer::buf_input_data() {
  if (!channel_) return end_of_stream;
  drop_taken_bytes();
  return channel_->input(bytes_);
}

int Buffer::read_more() {
  const std::size_t before = buf_length();
  if (const int failure = buf_input_data()) return failure;
  // The channel succeeded but brought nothing, which happens when it does not block.
  return buf_length() > before ? 0 : EAGAIN;
}

int Buffer::buf_read_line(std::string& line) {
  for (std::size_t searched = 0;;) {
    if (const auto end = queued().find('\n', searched); end != std::string_view::npos) {
      line = take(end + 1).substr(0, end);
      return 0;
    }
    // Counted from the front of the queue, so it stays right when read_more moves the bytes, and
    // no byte is searched twice.
    searched = buf_length();
    if (const int failure = read_more()) return failure;
  }
}

int Buffer::buf_read_data(std::size_t wanted, std::string_view& bytes) {
  const int failure = buf_empty_p() ? read_more() : 0;
  if (failure == 0) bytes = take(wanted);
  return failure;
}

int Buffer::set_block(bool blocking) {
  // The new mode is remembered only if the channel accepts it.
  const int failure = channel_ && blocking != blocking_ ? channel_->block(blocking) : 0;
  if (failure == 0) blocking_ = blocking;
  return failure;
}

}  // namespace zeb
