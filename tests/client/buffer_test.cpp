/*
 * Checks the client's byte streams and encodings: lines, counted packets, translation,
 * compression, gzip images and scrambled passwords. The stream tests write through one Buffer and
 * read through another, both joined to the same string by a Wire, and the writer has to be flushed
 * or shut down before the reader starts. Small pieces make lines, packets and compressed data
 * break at awkward places, and the result must not depend on that.
 */
#include "client/buffer.h"

#include "client/compression.h"
#include "client/gzip_image.h"
#include "client/packets.h"
#include "client/passwords.h"
#include "client/relay.h"
#include "support/scratch.h"

namespace zeb {
namespace {

using namespace std::string_literals;

/// A wire that gives back what was written to it, at most `piece` bytes at a time.
class Wire final : public Channel {
 public:
  // Keeps a reference, so the string must outlive the Buffer that owns this wire. In return a test
  // can look at the raw bytes.
  Wire(std::string& bytes, std::size_t piece) : bytes_(bytes), piece_(piece) {}

  int input(std::string& queue) override {
    // An empty string counts as the end of the stream, not as a pause, so everything must be
    // written before reading begins.
    if (bytes_.empty()) return end_of_stream;
    // Both calls stop at the end of the string: with a piece of 7 and 3 bytes left, the last 3 are
    // handed over.
    queue.append(bytes_, 0, piece_);
    bytes_.erase(0, piece_);
    return 0;
  }

  int output(std::string_view& bytes) override {
    bytes_ += std::exchange(bytes, {});
    return 0;
  }

 private:
  std::string& bytes_;
  std::size_t piece_;
};

Buffer on(std::string& wire, std::size_t piece = 1) {
  return Buffer(std::make_unique<Wire>(wire, piece));
}

std::string read_to_end(Buffer& buffer) {
  std::string all;
  // Any status but 0 ends the loop, so an error looks like the end; callers notice it by comparing
  // the whole text.
  for (std::string_view piece; buffer.buf_read_data(1000, piece) == 0;) all += piece;
  return all;
}

// Gives 0, 1, 4, 9 and so on, one to a line. The product is an int, so `count` must not exceed
// 46341.
std::string numbers(int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text += std::to_string(i * i) + "\n";
  return text;
}

using BufferTest = ScratchTest;

TEST_F(BufferTest, LinesAreAssembledFromPiecesAndAnUnfinishedOneStaysQueued) {
  const std::string long_line(9000, 'x');
  std::string wire = long_line + "\n\nhalf";
  Buffer buffer = on(wire, 7);
  std::string line;
  EXPECT_EQ(buffer.buf_read_line(line), 0);
  EXPECT_EQ(line, long_line);
  EXPECT_EQ(buffer.buf_read_line(line), 0);
  EXPECT_EQ(line, "");
  // Without a newline the tail is not given out as a line, even at the end of the stream.
  EXPECT_EQ(buffer.buf_read_line(line), end_of_stream);
  EXPECT_EQ(buffer.queued(), "half");
}

TEST_F(BufferTest, OnlyCompleteLinesAndPacketsAreRelayed) {
  Buffer from;
  Buffer to;
  from.buf_output("one\ntwo\nthr");
  buf_copy_lines(to, from, 'M');
  EXPECT_EQ(to.take(), "M one\nM two\n");

  Buffer packets;
  EXPECT_EQ(buf_copy_counted(to, packets), CountedCopy{.missing = 4});
  // `from` still holds `thr`. With its count of 4 bytes that makes 7; the 5 taken below are the
  // count and `t`, so 2 are missing.
  ASSERT_EQ(buf_send_counted(from), 0);
  packets.buf_output(from.take(5));
  EXPECT_EQ(buf_copy_counted(to, packets), CountedCopy{.missing = 2});
  buf_append_buffer(packets, from);
  ASSERT_EQ(buf_send_special_count(from, -3), 0);
  buf_append_buffer(packets, from);
  // One call takes both the completed packet and the special count behind it.
  EXPECT_EQ(buf_copy_counted(to, packets), CountedCopy{.special = -3});
  EXPECT_EQ(to.take(), "thr");
}

TEST_F(BufferTest, AFileThatIsTooShortQueuesNothing) {
  write("file", "abcdef");
  File file = open_file("file", Mode::binary);
  Buffer buffer;
  EXPECT_EQ(buf_read_file(buffer, file, 2), 0);
  EXPECT_EQ(buf_read_file_to_eof(buffer, file), 0);
  EXPECT_EQ(buf_read_file(buffer, file, 1), EIO);
  EXPECT_EQ(buffer.queued(), "abcdef");
}

TEST_F(BufferTest, TranslatedPacketsArriveWholeHoweverTheyAreCut) {
  const Translation invert = [](std::string_view packet, std::string& translated) {
    for (const char c : packet) translated += static_cast<char>(~c);
    return 0;
  };
  std::string wire;
  Buffer writer = packetizing_buffer_initialize(on(wire), invert);
  writer.buf_output("a");
  ASSERT_EQ(writer.buf_flush(true), 0);
  // The outer count, 3, is sent as it is. The rest is inverted: ff fe 9e stands for 00 01 61, an
  // inner count of 1 and the letter `a`.
  EXPECT_EQ(wire, "\0\3\xff\xfe\x9e"s);
  writer.buf_output(numbers(2000));
  ASSERT_EQ(writer.buf_flush(true), 0);
  Buffer reader = packetizing_buffer_initialize(on(wire), invert);
  EXPECT_EQ(read_to_end(reader), "a" + numbers(2000));
}

TEST_F(BufferTest, TheLastBytesOfACompressedStreamComeBeforeItsEnd) {
  // The long run of x shrinks to very little, so the wire can be empty while much of the text has
  // yet to come out of the decompressor.
  const std::string text = numbers(30000) + std::string(200000, 'x');
  for (const std::size_t piece : {3, 1000000}) {
    std::string wire;
    Buffer writer = compress_buffer_initialize(on(wire), 9);
    writer.buf_output(text);
    ASSERT_EQ(writer.buf_send_output(), 0);
    ASSERT_EQ(writer.buf_shutdown(), 0);
    Buffer reader = decompress_buffer_initialize(on(wire, piece));
    EXPECT_EQ(read_to_end(reader), text);
  }
}

class GzipImageTest : public ScratchTest {
 protected:
  /// The same, whether the image arrives whole or a byte at a time.
  Outcome unpack(std::string_view image) const {
    const Outcome whole = unpack_in_pieces(image, image.size());
    EXPECT_EQ(unpack_in_pieces(image, 1), whole);
    return whole;
  }

 private:
  Outcome unpack_in_pieces(std::string_view image, std::size_t size) const {
    StringSink contents;
    Outcome outcome = capture([&] {
      Gunzip gunzip(contents, "file");
      // An empty image has a size of 0, but then the loop body is never entered, so the step of 0
      // does no harm.
      for (std::size_t at = 0; at < image.size(); at += size) gunzip.write(image.substr(at, size));
      gunzip.finish();
    });
    // Output is kept only on success, so a failure is compared by its status and message alone.
    if (outcome.status == 0) outcome.out = contents.take();
    return outcome;
  }
};

TEST_F(GzipImageTest, ImagesAgreeWithThoseOfGzip) {
  for (const std::string& text : {""s, numbers(30000)}) {
    write("ours.gz", gzip_image(text, 6, "ours"));
    ASSERT_EQ(run_exec({{"gzip", "-d", "ours.gz"}}), 0);
    EXPECT_EQ(read("ours"), text);
    ASSERT_EQ(run_exec({{"gzip", "-f", "ours"}}), 0);
    EXPECT_EQ(unpack(read("ours.gz")), (Outcome{.out = text}));
  }
}

TEST_F(GzipImageTest, AnImageThatIsCutShortOrDamagedIsFatal) {
  std::string image = gzip_image("contents\n", 6, "file");
  // Sets the flags for a header checksum, an extra field, a name and a comment. The 20 bytes
  // inserted after the fixed header of 10 supply them, so the compressed data starts at offset 30.
  image[3] = 2 | 4 | 8 | 16;
  image.insert(10, "\3\0xyz"s + "name\0comment\0.."s);
  EXPECT_EQ(unpack(image), (Outcome{.out = "contents\n"}));
  // Starts at 2 because shorter pieces do not even hold the two identification bytes.
  for (std::size_t length = 2; length < image.size(); ++length) {
    EXPECT_EQ(unpack(image.substr(0, length)).err, "zeb: gzipped data of file is truncated\n");
  }

  // At offset 30, ff selects the reserved block type. The trailer is 4 bytes of CRC and 4 of
  // length, so size - 5 hits the last CRC byte and size - 1 the last length byte.
  const std::vector<std::pair<std::size_t, std::string>> damage = {
      {0, "gzipped data does not start with gzip identification"},
      {2, "only the deflate compression method is supported"},
      {30, "file: invalid block type"},
      {image.size() - 5, "CRC error uncompressing file"},
      {image.size() - 1, "invalid length uncompressing file"}};
  for (const auto& [offset, message] : damage) {
    std::string damaged = image;
    damaged[offset] = '\xff';
    EXPECT_EQ(unpack(damaged), (Outcome{.status = 1, .err = "zeb: " + message + "\n"}));
  }
}

TEST(ScrambleTest, EveryByteComesBackAndNoPrintableOneBreaksTheLine) {
  EXPECT_EQ(scramble("secret"), "A,:<-:+");
  for (int byte = 0; byte < 256; ++byte) {
    const std::string password(1, static_cast<char>(byte));
    EXPECT_EQ(descramble(scramble(password)), password);
    // Control characters and DEL are exempt from the check below, but bytes from 128 up are not.
    if (byte < ' ' || byte == 127) continue;
    EXPECT_EQ(scramble(password).find_first_of("\0\r\n "s), std::string::npos) << byte;
  }
}

}  // namespace
}  // namespace zeb
