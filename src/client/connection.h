// The lines and counted bytes that pass between client and server. Every failure is fatal.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "base/sink.h"
#include "base/strings.h"
#include "client/buffer.h"
#include "client/request_table.h"

namespace zeb {

/// What the line in front of counted bytes says about them.
struct SizeLine {
  std::uint64_t count = 0;
  bool gzipped = false;
};

/// False, after a warning, if `text` holds a line feed, which the server would take for its end.
bool is_one_line(std::string_view text);
/// The same, where that is fatal.
void require_one_line(std::string_view text);

class Connection {
 public:
  Connection(Buffer to_server, Buffer from_server)
      : to_server_(std::move(to_server)), from_server_(std::move(from_server)) {}

  /// Queues the bytes. They leave when enough have collected, or when a line is read.
  void send_to_server(std::string_view bytes);
  /// Queues `start`, then `text`, which must be one line, then a line feed.
  void send_line(std::string_view start, std::string_view text = {});
  /// Queues a size line and the contents, in a gzip image if that was agreed and is worth while.
  void send_contents(std::string_view contents, std::uint64_t size_on_disk,
                     const std::string& shown);

  /// The next line, without its line feed.
  std::string read_line();
  SizeLine read_size_line();
  /// The same, where the bytes cannot be a gzip image.
  std::uint64_t read_count();
  /// Passes the next `count` bytes on as they arrive.
  void read_from_server(std::uint64_t count, Sink& sink);
  /// The same for what a size line has announced; of a gzip image, the contents, inflated as the
  /// image arrives.
  void read_contents(const SizeLine& size, Sink& sink, const std::string& shown);
  void skip(std::uint64_t count);

  void handle_valid_requests(std::string_view names);
  bool supported_request(std::string_view name) const { return requests_.supported_request(name); }

  /// From here on, compresses everything in both directions, or the contents of files sent.
  void compress_streams(int level);
  void compress_files(int level) { file_gzip_level_ = level; }

  /// Ends both streams. Failures here are warnings: the command's work is done.
  void shutdown();

 private:
  Buffer to_server_;
  Buffer from_server_;
  bool unflushed_ = false;
  RequestTable requests_;
  int file_gzip_level_ = 0;
};

}  // namespace zeb
