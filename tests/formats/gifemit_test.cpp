/*
 * Checks EmitGifCodes byte for byte on small fixed inputs, and checks that a 256x256 single-colour
 * image compresses to a fixed length and decodes back through DecodeGifImage. It also checks that
 * DecodeGifImage throws EGifDataError on damaged input rather than filling in the missing pixels.
 * Emit and DecodeOwn wrap the two calls around memory streams.
 */
#include <gtest/gtest.h>

#include <vector>

#include "formats/gif.h"
#include "formats/gif_decoder.h"
#include "formats/gifemit.h"
#include "support/test_support.h"

namespace pictavo {
namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes Emit(std::int32_t width, std::int32_t height, const Bytes& indices, int bits, bool interlaced = false) {
  TMemoryStream out;
  EmitGifCodes(out, height, width, interlaced, indices.data(), bits);
  return out.Data();
}

// Decodes with our own decoder and checks it stops right after the terminator.
Bytes DecodeOwn(const Bytes& data, std::int32_t width, std::int32_t height, bool interlaced = false) {
  TMemoryStream in(data);
  // The buffer is sized to width * height in size_t, one byte per pixel index.
  Bytes indices(std::size_t(width) * height);
  DecodeGifImage(in, height, width, indices.data(), interlaced);
  EXPECT_EQ(in.Position(), in.Size());
  return indices;
}

TEST(GifCodeEmitter, WritesTheKnownByteSequences) {
  struct Case {
    const char* name;
    std::int32_t width, height;
    Bytes indices;
    int bits;
    bool interlaced;
    Bytes expected;
  };
  const std::vector<Case> cases = {
      {"single pixel", 1, 1, {0}, 8, false, {0x08, 0x04, 0x00, 0x01, 0x04, 0x04, 0x00}},
      {"one-bit run", 4, 1, {1, 1, 1, 1}, 1, false, {0x02, 0x02, 0x8C, 0x53, 0x00}},
      {"ten equal pixels", 10, 1, Bytes(10, 5), 8, false, {0x08, 0x07, 0x00, 0x0B, 0x08, 0x1C, 0x48, 0x30, 0x20, 0x00}},
      {"interlaced 2x2", 2, 2, {0, 1, 2, 3}, 2, true, {0x02, 0x03, 0x44, 0x34, 0x05, 0x00}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Emit(c.width, c.height, c.indices, c.bits, c.interlaced), c.expected);
  }
}

TEST(GifCodeEmitter, CompressesOneColourTo429Bytes) {
  const Bytes indices(256 * 256, 7);
  const Bytes data = Emit(256, 256, indices, 8);
  // The exact length fails on any change in the codes emitted for a uniform image.
  EXPECT_EQ(data.size(), 429u);
  EXPECT_EQ(DecodeOwn(data, 256, 256), indices);
}

TEST(GifDecoder, DamagedDataThrowsInsteadOfFillingIn) {
  const Bytes good = Emit(10, 1, Bytes(10, 5), 8);
  struct Case {
    const char* name;
    Bytes data;
    std::int32_t width;
  };
  Bytes cutShort(good.begin(), good.end() - 3);
  // The data is unchanged; its case asks for 11 pixels from a stream that encodes only 10.
  Bytes tooFewPixels = good;
  Bytes badCodeSize = good;
  // The first byte is the LZW minimum code size, and this decoder rejects anything above 8.
  badCodeSize[0] = 12;
  const std::vector<Case> cases = {
      {"stream ends inside the data", cutShort, 10},
      {"end code before the last pixel", tooFewPixels, 11},
      {"code size past 8", badCodeSize, 10},
      {"first code not a literal", {0x02, 0x01, 0x3E, 0x00}, 4},
      {"empty", {}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TMemoryStream in(c.data);
    Bytes indices(std::size_t(c.width));
    // Every case must throw. The rows are always one pixel tall, so width alone sets how many
    // indices are expected.
    EXPECT_THROW(DecodeGifImage(in, 1, c.width, indices.data(), false), EGifDataError);
  }
}

}  // namespace
}  // namespace pictavo
