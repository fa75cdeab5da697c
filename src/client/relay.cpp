#include "client/relay.h"

#include <cstring>

namespace zeb {

int buf_read_file(Buffer& to, File& file, std::size_t count) {
  std::string bytes(count, '\0');
  const auto got = block_read(file.descriptor(), bytes);
  if (got != count) return got ? EIO : errno;
  to.buf_output(bytes);
  return 0;
}

int buf_read_file_to_eof(Buffer& to, File& file) {
  const MaybeString bytes = file.read_all();
  if (!bytes) return errno;
  to.buf_output(*bytes);
  return 0;
}

int buf_send_counted(Buffer& buffer) {
  return buf_send_special_count(buffer, static_cast<std::int32_t>(buffer.buf_length()));
}

int buf_send_special_count(Buffer& buffer, std::int32_t count) {
  const std::string_view count_bytes(reinterpret_cast<const char*>(&count), sizeof count);
  buffer.buf_output(concat(count_bytes, buffer.take()));
  return buffer.buf_send_output();
}

void buf_copy_lines(Buffer& to, Buffer& from, char command) {
  for (std::size_t end; (end = from.queued().find('\n')) != std::string_view::npos;) {
    to.buf_output(concat(command, ' ', from.take(end + 1)));
  }
}

CountedCopy buf_copy_counted(Buffer& to, Buffer& from) {
  std::int32_t count = 0;
  while (from.buf_length() >= sizeof count) {
    std::memcpy(&count, from.queued().data(), sizeof count);
    if (count < 0) {
      from.take(sizeof count);
      return {.special = count};
    }
    const std::size_t whole = sizeof count + static_cast<std::size_t>(count);
    if (from.buf_length() < whole) return {.missing = whole - from.buf_length()};
    to.buf_output(from.take(whole).substr(sizeof count));
  }
  return {.missing = sizeof count - from.buf_length()};
}

}  // namespace zeb
