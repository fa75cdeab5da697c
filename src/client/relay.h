// Moving files, lines and counted data between buffers. The client itself needs none of it.
//
// Counted data is a 4-byte count in this machine's byte order, and then that many bytes.
// A negative count is a special value, and has no data.
#pragma once

#include <cstdint>

#include "client/buffer.h"
#include "platform/file.h"

namespace zeb {

inline void buf_append_buffer(Buffer& to, Buffer& from) { to.buf_output(from.take()); }

/// Each queues all that was asked for and returns 0, or queues nothing and returns an error number.
int buf_read_file(Buffer& to, File& file, std::size_t count);
int buf_read_file_to_eof(Buffer& to, File& file);

/// Each puts a count in front of the queue, and sends it.
int buf_send_counted(Buffer& buffer);
int buf_send_special_count(Buffer& buffer, std::int32_t count);

/// Moves every complete line, each behind `command` and a blank.
void buf_copy_lines(Buffer& to, Buffer& from, char command);

struct CountedCopy {
  std::size_t missing = 0;   ///< How many more bytes it takes to move anything further.
  std::int32_t special = 0;  ///< The special count at which the copy stopped, if any.

  bool operator==(const CountedCopy&) const = default;
};

/// Moves the data of every complete packet.
CountedCopy buf_copy_counted(Buffer& to, Buffer& from);

}  // namespace zeb
