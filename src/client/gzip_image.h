// Single files in the gzip format. Failures are fatal, and call the file `shown`.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "base/sink.h"
#include "client/zlib_stream.h"
#include "platform/process.h"

namespace zeb {

std::string gzip_image(std::string_view contents, int level, const std::string& shown);

/// Takes an image in pieces as they arrive, and writes its contents on as they come out of it, so
/// that what it holds is bounded by a block, however far the image expands.
class Gunzip final : public Sink {
 public:
  Gunzip(Sink& contents, const std::string& shown);

  /// Bytes after the image's trailer are no part of it, and are dropped.
  void write(std::string_view image) override;
  /// Only its return shows that the contents were sound.
  void finish();

 private:
  enum class Part {
    header,
    extra_length,
    extra,
    name,
    comment,
    header_crc,
    deflated,
    trailer,
    rest
  };

  bool collect(std::string_view& image, std::size_t wanted);
  void check_start() const;
  void end_part();
  void skip_text(std::string_view& image);
  void inflate(std::string_view& image);
  [[noreturn]] void truncated() const;

  Sink& contents_;
  const std::string shown_;
  ZlibStream zlib_;
  Part part_ = Part::header;
  std::uint32_t flags_ = 0;
  std::string held_;            ///< Of the header's fixed fields and of the trailer.
  std::uint32_t skipping_ = 0;  ///< Of the extra field, the bytes still to come.
  std::uint32_t crc_ = 0;
  std::uint32_t length_ = 0;  ///< Of a longer file, the low 32 bits.
};

/// Writes the contents block by block. Only its return shows that they were sound.
void gunzip_and_write(std::string_view image, Sink& contents, const std::string& shown);

/// The same work, done by the `gzip` program as a filter on `stream`.
PipedChild filter_through_gzip(Descriptor stream, PipeDirection direction, int level);
PipedChild filter_through_gunzip(Descriptor stream, PipeDirection direction);

}  // namespace zeb
