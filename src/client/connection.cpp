/*
 * Carries the protocol's lines and counted bytes over two buffers, one each way. Sending collects
 * bytes in the outgoing queue and pushes it on once it is long enough; reading a line first
 * flushes what is left there. Sizes travel on a line of their own ahead of the bytes they count,
 * so a reader must consume exactly that many before it reads the next line.
 */
#include "client/connection.h"

#include <algorithm>

#include "base/messages.h"
#include "client/compression.h"
#include "client/gzip_image.h"

namespace zeb {
namespace {

constexpr std::size_t push_threshold = 8192;
constexpr std::size_t largest_piece = 64 * std::size_t{1024};
constexpr std::size_t smallest_worth_compressing = 101;

void check_read(int failure) {
  if (failure == end_of_stream) fatal("end of file from server (consult above messages if any)");
  if (failure != 0) fatal(failure, "reading from server");
}

class Nowhere final : public Sink {
 public:
  void write(std::string_view /*bytes*/) override {}
};

}  // namespace

bool is_one_line(std::string_view text) {
  if (text.find('\n') == std::string_view::npos) return true;
  // The line feed is shown as `\n`, which keeps the message itself on one line.
  error("cannot send `%s' to the server: it contains a line feed",
        replace_all(text, "\n", "\\n").c_str());
  return false;
}

void require_one_line(std::string_view text) {
  if (!is_one_line(text)) fatal("correct the above errors first!");
}

void Connection::send_to_server(std::string_view bytes) {
  unflushed_ = true;
  // In pieces, so that the queue never holds a second copy of a large file.
  for (std::size_t at = 0; at < bytes.size(); at += largest_piece) {
    to_server_.buf_output(bytes.substr(at, largest_piece));
    // A short line waits in the queue. Contents of 150000 bytes go in as 65536, 65536 and 18928,
    // with a push after each.
    if (to_server_.buf_length() < push_threshold) continue;
    if (const int failure = to_server_.buf_send_output()) fatal(failure, "error writing to server");
  }
}

void Connection::send_line(std::string_view start, std::string_view text) {
  // Checked before anything is queued, so no part of a bad line is sent. `start` is not checked.
  require_one_line(text);
  send_to_server(concat(start, text, "\n"));
}

void Connection::send_contents(std::string_view contents, std::uint64_t size_on_disk,
                               const std::string& shown) {
  // The size on disk decides, not that of `contents`: 100 goes plain, 101 is compressed. The line
  // sent still counts the bytes that follow it.
  if (file_gzip_level_ == 0 || size_on_disk < smallest_worth_compressing) {
    send_line(std::to_string(contents.size()));
    return send_to_server(contents);
  }
  const std::string image = gzip_image(contents, file_gzip_level_, shown);
  send_line("z", std::to_string(image.size()));
  send_to_server(image);
}

std::string Connection::read_line() {
  // The server may be waiting for these requests before it answers; unflushed, both sides would
  // wait forever. The flag spares a flush when nothing was sent since the last one.
  if (std::exchange(unflushed_, false)) {
    if (const int failure = to_server_.buf_flush(true)) fatal(failure, "writing to server");
  }
  std::string line;
  check_read(from_server_.buf_read_line(line));
  return line;
}

SizeLine Connection::read_size_line() {
  const std::string line = read_line();
  const bool gzipped = line.starts_with('z');
  // `z1234` gives 1234 with `gzipped` set, and `1234` the same count without it.
  const auto count = parse_number<std::uint64_t>(std::string_view(line).substr(gzipped ? 1 : 0));
  if (!count) fatal("protocol error: invalid size `%s' from server", line.c_str());
  return {.count = *count, .gzipped = gzipped};
}

std::uint64_t Connection::read_count() {
  const SizeLine size = read_size_line();
  if (size.gzipped) fatal("protocol error: compressed files not supported for that operation");
  return size.count;
}

void Connection::read_from_server(std::uint64_t count, Sink& sink) {
  while (count > 0) {
    std::string_view piece;
    check_read(from_server_.buf_read_data(std::min<std::uint64_t>(count, largest_piece), piece));
    sink.write(piece);
    // A piece may be shorter than was asked for, so its own size is subtracted.
    count -= piece.size();
  }
}

void Connection::read_contents(const SizeLine& size, Sink& sink, const std::string& shown) {
  if (!size.gzipped) return read_from_server(size.count, sink);
  Gunzip contents(sink, shown);
  // The count is that of the compressed image, not of the inflated contents.
  read_from_server(size.count, contents);
  contents.finish();
}

void Connection::skip(std::uint64_t count) {
  Nowhere nowhere;
  read_from_server(count, nowhere);
}

void Connection::handle_valid_requests(std::string_view names) {
  for (const std::string_view request : requests_.handle_valid_requests(names)) send_line(request);
}

void Connection::compress_streams(int level) {
  // The present buffers become the lower layers of the new ones, so a second call would compress
  // twice.
  to_server_ = compress_buffer_initialize(std::move(to_server_), level);
  from_server_ = decompress_buffer_initialize(std::move(from_server_));
}

void Connection::shutdown() {
  // The sending side ends first, since shutting down a compressed reading side reads until the
  // server's stream ends. A failure here does not keep the other side from being shut down.
  if (const int failure = to_server_.buf_shutdown()) {
    error(failure, "shutting down buffer to server");
  }
  if (const int failure = from_server_.buf_shutdown()) {
    error(failure, "shutting down buffer from server");
  }
}

}  // namespace zeb
