#include "client/gzip_image.h"

#include <cstdint>

#include "base/messages.h"
#include "client/zlib_stream.h"

namespace zeb {
namespace {

using namespace std::string_view_literals;

constexpr auto identification = "\x1f\x8b"sv;
/// Deflated, with no flags, no time and no word on the operating system.
constexpr auto plain_header = "\x1f\x8b\x08\0\0\0\0\0\0\xff"sv;

constexpr std::uint32_t has_header_crc = 2;
constexpr std::uint32_t has_extra_field = 4;
constexpr std::uint32_t has_name = 8;
constexpr std::uint32_t has_comment = 16;

/// What an image ends with, so that its contents can be checked.
struct Trailer {
  std::uint32_t crc = 0;
  std::uint32_t length = 0;  // Of a longer file, the low 32 bits.

  void add(std::string_view bytes) {
    if (bytes.empty()) return;
    crc = static_cast<std::uint32_t>(
        ::crc32_z(crc, reinterpret_cast<const Bytef*>(bytes.data()), bytes.size()));
    length += static_cast<std::uint32_t>(bytes.size());
  }
};

void append_number(std::string& image, std::uint32_t number) {
  for (int shift = 0; shift < 32; shift += 8) image += static_cast<char>(number >> shift);
}

/// Reads an image from its start, and never past its end.
class ImageReader {
 public:
  ImageReader(std::string_view image, const std::string& shown) : rest_(image), shown_(shown) {}

  void skip_header() {
    if (!rest_.starts_with(identification)) {
      fatal("gzipped data does not start with gzip identification");
    }
    take(identification.size());
    if (number(1) != Z_DEFLATED) fatal("only the deflate compression method is supported");
    const std::uint32_t flags = number(1);
    take(6);  // The time, the extra flags and the operating system.
    if (flags & has_extra_field) take(number(2));
    if (flags & has_name) skip_text();
    if (flags & has_comment) skip_text();
    if (flags & has_header_crc) take(2);
  }

  /// Returns the trailer that these contents call for.
  Trailer inflate_into(Sink& contents) {
    auto zlib = ZlibStream::inflating(ZlibStream::Framing::raw, shown_.c_str());
    Trailer trailer;
    for (std::string block;; block.clear()) {
      const int status = zlib.inflate_some(rest_, block);
      contents.write(block);
      trailer.add(block);
      if (status == Z_STREAM_END) return trailer;
      if (status != Z_OK) fatal("%s", zlib.compress_error(status, shown_.c_str()).c_str());
      if (block.empty() && rest_.empty()) truncated();
    }
  }

  /// Low byte first.
  std::uint32_t number(std::size_t size) {
    const std::string_view bytes = take(size);
    std::uint32_t value = 0;
    while (size-- > 0) value = value << 8 | static_cast<unsigned char>(bytes[size]);
    return value;
  }

 private:
  [[noreturn]] void truncated() const { fatal("gzipped data of %s is truncated", shown_.c_str()); }

  std::string_view take(std::size_t count) {
    if (count > rest_.size()) truncated();
    return std::exchange(rest_, rest_.substr(count)).substr(0, count);
  }

  void skip_text() {
    take(rest_.find('\0'));
    take(1);
  }

  std::string_view rest_;
  const std::string& shown_;
};

}  // namespace

std::string gzip_image(std::string_view contents, int level, const std::string& shown) {
  std::string image(plain_header);
  auto zlib = ZlibStream::deflating(level, ZlibStream::Framing::raw, shown.c_str());
  const int status = zlib.deflate_all(contents, image, Z_FINISH);
  if (status != Z_OK) fatal("%s", zlib.compress_error(status, shown.c_str()).c_str());
  Trailer trailer;
  trailer.add(contents);
  append_number(image, trailer.crc);
  append_number(image, trailer.length);
  return image;
}

void gunzip_and_write(std::string_view image, Sink& contents, const std::string& shown) {
  ImageReader reader(image, shown);
  reader.skip_header();
  const Trailer expected = reader.inflate_into(contents);
  if (reader.number(4) != expected.crc) fatal("CRC error uncompressing %s", shown.c_str());
  if (reader.number(4) != expected.length) fatal("invalid length uncompressing %s", shown.c_str());
}

PipedChild filter_through_gzip(Descriptor stream, PipeDirection direction, int level) {
  return filter_stream_through_program(std::move(stream), direction,
                                       {{"gzip", format("-%d", level)}});
}

PipedChild filter_through_gunzip(Descriptor stream, PipeDirection direction) {
  return filter_stream_through_program(std::move(stream), direction, {{"gzip", "-d"}});
}

}  // namespace zeb
