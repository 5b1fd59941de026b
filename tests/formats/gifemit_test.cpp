#include <gtest/gtest.h>

#include <random>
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
  Bytes indices(std::size_t(width) * height);
  DecodeGifImage(in, height, width, indices.data(), interlaced);
  EXPECT_EQ(in.Position(), in.Size());
  return indices;
}

// The sub-blocks after the code size byte: each 1 to 255 bytes, ending with 0x00 last.
void ExpectWellFormedBlocks(const Bytes& data) {
  std::size_t pos = 1;
  while (pos < data.size() && data[pos] != 0) pos += 1 + data[pos];
  EXPECT_EQ(pos, data.size() - 1);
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
  EXPECT_EQ(data.size(), 429u);
  EXPECT_EQ(DecodeOwn(data, 256, 256), indices);
}

// Patterns that exercise each path: noise (plain codes and forced clears), runs of
// every length (table building and reuse), runs far past what fits between clears.
std::vector<std::pair<std::string, Bytes>> Patterns(std::int32_t count, int bits) {
  std::mt19937 rng(std::uint32_t(bits) * 7919u);
  const int colours = 1 << bits;
  Bytes noise(static_cast<std::size_t>(count)), runs, mixed;
  for (auto& v : noise) v = std::uint8_t(rng() % colours);
  for (int len = 1; std::int32_t(runs.size()) < count; ++len) runs.insert(runs.end(), std::size_t(len), std::uint8_t(len % colours));
  runs.resize(std::size_t(count));
  for (std::int32_t i = 0; i < count; ++i) {
    const bool inRun = (i / 3000) % 2 == 0;
    mixed.push_back(inRun ? std::uint8_t((i / 3000) % colours) : std::uint8_t(rng() % colours));
  }
  Bytes huge(std::size_t(count), std::uint8_t(colours - 1));
  return {{"noise", noise}, {"runs", runs}, {"mixed", mixed}, {"one colour", huge}};
}

TEST(GifCodeEmitter, EveryDepthAndPatternDecodesExactly) {
  const std::int32_t width = 301, height = 97;
  for (int bits = 1; bits <= 8; ++bits)
    for (const auto& [name, indices] : Patterns(width * height, bits))
      for (bool interlaced : {false, true}) {
        SCOPED_TRACE(name + " at " + std::to_string(bits) + " bits" + (interlaced ? " interlaced" : ""));
        const Bytes data = Emit(width, height, indices, bits, interlaced);
        ExpectWellFormedBlocks(data);
        EXPECT_EQ(DecodeOwn(data, width, height, interlaced), indices);
      }
}

TEST(GifCodeEmitter, RunsPastTheTableLimitStillDecode) {
  // 8 million equal pixels need many more codes than fit between two clears.
  const std::int32_t width = 4000, height = 2000;
  Bytes indices(std::size_t(width) * height, 3);
  indices[12345] = 4;
  const Bytes data = Emit(width, height, indices, 8);
  ExpectWellFormedBlocks(data);
  EXPECT_EQ(DecodeOwn(data, width, height), indices);
}

// A complete GIF whose table maps index i to gray level i, around the emitter's data,
// so an outside decoder's gray output is the index it decoded.
Bytes GrayRampGif(std::int32_t width, std::int32_t height, const Bytes& indices, int bits, bool interlaced) {
  Bytes gif = {'G', 'I', 'F', '8', '9', 'a', std::uint8_t(width), std::uint8_t(width >> 8),
               std::uint8_t(height), std::uint8_t(height >> 8), std::uint8_t(0x80 | (bits - 1)), 0, 0};
  for (int i = 0; i < (1 << bits); ++i) gif.insert(gif.end(), 3, std::uint8_t(i));
  gif.insert(gif.end(), {0x2C, 0, 0, 0, 0, std::uint8_t(width), std::uint8_t(width >> 8), std::uint8_t(height),
                         std::uint8_t(height >> 8), std::uint8_t(interlaced ? 0x40 : 0)});
  const Bytes data = Emit(width, height, indices, bits, interlaced);
  gif.insert(gif.end(), data.begin(), data.end());
  gif.push_back(0x3B);
  return gif;
}

void ExpectOutsideDecodersRead(const test::TempDir& dir, std::int32_t width, std::int32_t height,
                               const Bytes& indices, int bits, bool interlaced) {
  test::WriteFileBytes(dir.File("t.gif"), GrayRampGif(width, height, indices, bits, interlaced));
  for (const std::string& tool : {"giftopnm " + test::ShellQuote(dir.File("t.gif")) + " 2>/dev/null | ppmtoppm",
                                 "convert " + test::ShellQuote(dir.File("t.gif")) + " ppm:-"}) {
    ASSERT_EQ(test::Run(tool + " > " + test::ShellQuote(dir.File("t.ppm"))), 0) << tool;
    TBitmap decoded;
    ASSERT_TRUE(test::ReadPpm(dir.File("t.ppm"), decoded)) << tool;
    Bytes got;
    for (std::int32_t y = 0; y < height; ++y)
      for (std::int32_t x = 0; x < width; ++x) got.push_back(decoded.GetPixel(x, y).Red);
    EXPECT_EQ(got, indices) << tool;
  }
}

TEST(GifCodeEmitter, OutsideDecodersReadTheIndicesBack) {
  PICTAVO_REQUIRE_TOOL("giftopnm");
  PICTAVO_REQUIRE_TOOL("convert");
  test::TempDir dir;
  const std::int32_t width = 123, height = 45;
  for (int bits : {1, 2, 5, 8})
    for (const auto& [name, indices] : Patterns(width * height, bits))
      for (bool interlaced : {false, true}) {
        SCOPED_TRACE(name + " at " + std::to_string(bits) + " bits" + (interlaced ? " interlaced" : ""));
        ExpectOutsideDecodersRead(dir, width, height, indices, bits, interlaced);
      }
  SCOPED_TRACE("a run past the table limit");
  Bytes longRun(3000u * 3000u, 9);
  longRun[4321] = 1;
  ExpectOutsideDecodersRead(dir, 3000, 3000, longRun, 8, false);
}

TEST(GifDecoder, DamagedDataThrowsInsteadOfFillingIn) {
  const Bytes good = Emit(10, 1, Bytes(10, 5), 8);
  struct Case {
    const char* name;
    Bytes data;
    std::int32_t width;
  };
  Bytes cutShort(good.begin(), good.end() - 3);
  Bytes tooFewPixels = good;
  Bytes badCodeSize = good;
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
    EXPECT_THROW(DecodeGifImage(in, 1, c.width, indices.data(), false), EGifDataError);
  }
}

}  // namespace
}  // namespace pictavo
