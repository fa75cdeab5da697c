/*
 * Builds a gzip image from contents held whole, and takes one apart from pieces of any length. The
 * reader is a state machine: `write` hands the front of the image to the step for the current
 * part, which removes what it used, and `end_part` picks the next part by the header's flags.
 * `inflate` sums up the CRC and the length as contents pass through, and `finish` compares them
 * with the trailer, so it has to follow the last `write`.
 */
#include "client/gzip_image.h"

#include <algorithm>
#include <cstdint>

#include "base/messages.h"
#include "client/zlib_stream.h"

namespace zeb {
namespace {

using namespace std::string_view_literals;

constexpr auto identification = "\x1f\x8b"sv;
/// Deflated, with no flags, no time and no word on the operating system.
constexpr auto plain_header = "\x1f\x8b\x08\0\0\0\0\0\0\xff"sv;

constexpr std::size_t header_size = 10;
constexpr std::size_t trailer_size = 8;

// Bits of the header's fourth byte, each announcing an optional field ahead of the deflated data.
constexpr std::uint32_t has_header_crc = 2;
constexpr std::uint32_t has_extra_field = 4;
constexpr std::uint32_t has_name = 8;
constexpr std::uint32_t has_comment = 16;

std::uint32_t crc_of(std::uint32_t crc, std::string_view bytes) {
  // An empty view may hold a null pointer, for which zlib returns the initial CRC and not the
  // running one.
  if (bytes.empty()) return crc;
  return static_cast<std::uint32_t>(
      ::crc32_z(crc, reinterpret_cast<const Bytef*>(bytes.data()), bytes.size()));
}

/// Low byte first.
std::uint32_t number_at(std::string_view bytes, std::size_t offset, std::size_t size) {
  // Built from the last byte to the first: the bytes 0x34 0x12 give 0x12 and then 0x1234.
  std::uint32_t value = 0;
  while (size-- > 0) value = value << 8 | static_cast<unsigned char>(bytes[offset + size]);
  return value;
}

void append_number(std::string& image, std::uint32_t number) {
  for (int shift = 0; shift < 32; shift += 8) image += static_cast<char>(number >> shift);
}

}  // namespace

std::string gzip_image(std::string_view contents, int level, const std::string& shown) {
  std::string image(plain_header);
  // Raw framing, because the header and the trailer are added here.
  auto zlib = ZlibStream::deflating(level, ZlibStream::Framing::raw, shown.c_str());
  const int status = zlib.deflate_all(contents, image, Z_FINISH);
  if (status != Z_OK) fatal("%s", zlib.compress_error(status, shown.c_str()).c_str());
  append_number(image, crc_of(0, contents));
  append_number(image, static_cast<std::uint32_t>(contents.size()));
  return image;
}

Gunzip::Gunzip(Sink& contents, const std::string& shown)
    : contents_(contents),
      shown_(shown),
      zlib_(ZlibStream::inflating(ZlibStream::Framing::raw, shown.c_str())) {}

void Gunzip::write(std::string_view image) {
  while (!image.empty()) {
    switch (part_) {
      case Part::header: {
        const bool whole = collect(image, header_size);
        // An unfinished header is checked too, so a wrong identification is fatal without waiting
        // for all ten bytes.
        check_start();
        // Kept before `end_part`, which clears `held_` and needs the flags to choose the next
        // part.
        if (whole) flags_ = static_cast<unsigned char>(held_[3]);
        if (whole) end_part();
        break;
      }
      case Part::extra_length:
        if (!collect(image, 2)) break;
        skipping_ = number_at(held_, 0, 2);
        end_part();
        break;
      case Part::extra: {
        const std::size_t count = std::min<std::size_t>(skipping_, image.size());
        image.remove_prefix(count);
        skipping_ -= static_cast<std::uint32_t>(count);
        if (skipping_ == 0) end_part();
        break;
      }
      case Part::name:
      case Part::comment: skip_text(image); break;
      case Part::header_crc:  // Skipped, not checked.
      case Part::trailer:
        if (collect(image, part_ == Part::trailer ? trailer_size : 2)) end_part();
        break;
      case Part::deflated: inflate(image); break;
      case Part::rest: return;
    }
  }
}

void Gunzip::finish() {
  // Empty input, or a lone first byte, is reported as not being gzip rather than as truncated.
  if (part_ == Part::header && held_.size() < identification.size()) {
    fatal("gzipped data does not start with gzip identification");
  }
  // Of a trailer cut short, the CRC is checked if it is there.
  if (part_ == Part::trailer && held_.size() >= 4 && number_at(held_, 0, 4) != crc_) {
    fatal("CRC error uncompressing %s", shown_.c_str());
  }
  // Past this check all eight bytes of the trailer are in `held_`, so both numbers can be read.
  if (part_ != Part::rest) truncated();
  if (number_at(held_, 0, 4) != crc_) fatal("CRC error uncompressing %s", shown_.c_str());
  if (number_at(held_, 4, 4) != length_) {
    fatal("invalid length uncompressing %s", shown_.c_str());
  }
}

/// Whether the part has all its `wanted` bytes now.
bool Gunzip::collect(std::string_view& image, std::size_t wanted) {
  // `held_` is empty when a part starts and never outgrows `wanted`, so the subtraction cannot
  // wrap. With 4 of 10 header bytes held and 20 arriving, 6 are taken and 14 are left.
  const std::size_t count = std::min(wanted - held_.size(), image.size());
  held_.append(image.substr(0, count));
  image.remove_prefix(count);
  return held_.size() == wanted;
}

/// As far as the header has arrived.
void Gunzip::check_start() const {
  const std::size_t known = std::min(held_.size(), identification.size());
  if (std::string_view(held_).substr(0, known) != identification.substr(0, known)) {
    fatal("gzipped data does not start with gzip identification");
  }
  if (held_.size() > identification.size() && held_[2] != Z_DEFLATED) {
    fatal("only the deflate compression method is supported");
  }
}

/// On to the next part that the flags call for.
void Gunzip::end_part() {
  const auto present = [&](Part part) {
    switch (part) {
      case Part::extra_length: return (flags_ & has_extra_field) != 0;
      case Part::extra: return skipping_ > 0;
      case Part::name: return (flags_ & has_name) != 0;
      case Part::comment: return (flags_ & has_comment) != 0;
      case Part::header_crc: return (flags_ & has_header_crc) != 0;
      default: return true;
    }
  };
  // The trailer stays, to be checked at the end.
  if (part_ != Part::trailer) held_.clear();
  // With only the name flag set, the header leads to `name` and that to `deflated`. From
  // `deflated` on the parts are always present, so the loop stops before it runs out of
  // enumerators.
  do {
    part_ = static_cast<Part>(static_cast<int>(part_) + 1);
  } while (!present(part_));
}

void Gunzip::skip_text(std::string_view& image) {
  const std::size_t end = image.find('\0');
  image.remove_prefix(end == std::string_view::npos ? image.size() : end + 1);
  if (end != std::string_view::npos) end_part();
}

/// Until the compressed data ends, or wants more of the image.
void Gunzip::inflate(std::string_view& image) {
  for (std::string block;; block.clear()) {
    const std::size_t offered = image.size();
    const int status = zlib_.inflate_some(image, block);
    // Passed on before the status is looked at, since the call that ends the stream may also yield
    // its last bytes.
    contents_.write(block);
    crc_ = crc_of(crc_, block);
    length_ += static_cast<std::uint32_t>(block.size());
    if (status == Z_STREAM_END) return end_part();
    if (status != Z_OK) fatal("%s", zlib_.compress_error(status, shown_.c_str()).c_str());
    // Only a pass that neither used input nor gave output waits for more of the image; otherwise
    // output may still be pending.
    if (block.empty() && image.size() == offered) return;
  }
}

void Gunzip::truncated() const { fatal("gzipped data of %s is truncated", shown_.c_str()); }

void gunzip_and_write(std::string_view image, Sink& contents, const std::string& shown) {
  Gunzip gunzip(contents, shown);
  gunzip.write(image);
  gunzip.finish();
}

PipedChild filter_through_gzip(Descriptor stream, PipeDirection direction, int level) {
  return filter_stream_through_program(std::move(stream), direction,
                                       {{"gzip", format("-%d", level)}});
}

PipedChild filter_through_gunzip(Descriptor stream, PipeDirection direction) {
  return filter_stream_through_program(std::move(stream), direction, {{"gzip", "-d"}});
}

}  // namespace zeb
