// Both GIF encoders against every decoder we can reach: our own, giftopnm and
// ImageMagick must all give back the exact indices.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "formats/gif.h"
#include "formats/gif_decoder.h"
#include "formats/gif_lzw_encode.h"
#include "formats/gifemit.h"
#include "formats/install.h"
#include "support/test_support.h"

namespace pictavo {
namespace {

using Bytes = std::vector<std::uint8_t>;

struct TEncoder {
  const char* Name;
  TGifLzwEncoder Encode;
};
constexpr TEncoder kEncoders[] = {{"string table", EncodeGifLzw}, {"code emitter", EmitGifCodes}};

Bytes Emit(TGifLzwEncoder encode, std::int32_t width, std::int32_t height, const Bytes& indices, int bits,
           bool interlaced) {
  TMemoryStream out;
  encode(out, height, width, interlaced, indices.data(), bits);
  return out.Data();
}

// Decodes with our own decoder and checks it stops right after the terminator.
Bytes DecodeOwn(const Bytes& data, std::int32_t width, std::int32_t height, bool interlaced) {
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

// A smooth picture with a little noise, like a quantized photo: strings of many lengths,
// and enough of them to fill the string table several times.
Bytes PhotoLike(std::int32_t width, std::int32_t height, int bits) {
  std::mt19937 rng(42);
  const int colours = 1 << bits;
  Bytes out;
  for (std::int32_t y = 0; y < height; ++y)
    for (std::int32_t x = 0; x < width; ++x) {
      const int smooth = (x * 3 + y * 2) / 7 + int(rng() % 3);
      out.push_back(std::uint8_t(smooth % colours));
    }
  return out;
}

// Patterns that exercise each path: noise (plain codes and table clears), runs of every
// length, runs far past what fits between clears, photo-like strings.
std::vector<std::pair<std::string, Bytes>> Patterns(std::int32_t width, std::int32_t height, int bits) {
  const std::int32_t count = width * height;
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
  return {{"noise", noise}, {"runs", runs}, {"mixed", mixed}, {"one colour", huge},
          {"photo-like", PhotoLike(width, height, bits)}};
}

struct TSize {
  std::int32_t Width, Height;
};

TEST(GifEncoders, EveryDepthSizeAndPatternDecodesExactly) {
  for (const TEncoder& encoder : kEncoders)
    for (const TSize size : {TSize{1, 1}, TSize{7, 1}, TSize{1, 9}, TSize{301, 97}})
      for (int bits = 1; bits <= 8; ++bits)
        for (const auto& [name, indices] : Patterns(size.Width, size.Height, bits))
          for (bool interlaced : {false, true}) {
            SCOPED_TRACE(std::string(encoder.Name) + ": " + name + " " + std::to_string(size.Width) + "x" +
                         std::to_string(size.Height) + " at " + std::to_string(bits) + " bits" +
                         (interlaced ? " interlaced" : ""));
            const Bytes data = Emit(encoder.Encode, size.Width, size.Height, indices, bits, interlaced);
            ExpectWellFormedBlocks(data);
            EXPECT_EQ(DecodeOwn(data, size.Width, size.Height, interlaced), indices);
          }
}

TEST(GifEncoders, RunsPastTheTableLimitStillDecode) {
  // 8 million equal pixels need many more codes than fit between two clears.
  const std::int32_t width = 4000, height = 2000;
  Bytes indices(std::size_t(width) * height, 3);
  indices[12345] = 4;
  for (const TEncoder& encoder : kEncoders) {
    SCOPED_TRACE(encoder.Name);
    const Bytes data = Emit(encoder.Encode, width, height, indices, 8, false);
    ExpectWellFormedBlocks(data);
    EXPECT_EQ(DecodeOwn(data, width, height, false), indices);
  }
}

TEST(GifEncoders, TheStringTableShrinksRepeatedSequences) {
  // Repeats of a sequence of distinct colours: the emitter only shortens runs of one
  // colour, the table catches the whole sequence.
  Bytes stripeRows;
  for (int i = 0; i < 640 * 480; ++i) stripeRows.push_back(std::uint8_t((i % 640) / 4));
  const Bytes& stripes = stripeRows;
  const Bytes photo = PhotoLike(640, 480, 8);
  for (const Bytes* indices : {&stripes, &photo}) {
    const std::size_t table = Emit(EncodeGifLzw, 640, 480, *indices, 8, false).size();
    const std::size_t emitter = Emit(EmitGifCodes, 640, 480, *indices, 8, false).size();
    EXPECT_LT(table * 4, emitter * 3) << table << " vs " << emitter;
  }
}

TEST(GifEncoders, TheStringTableEncoderIsTheInstalledOne) {
  InstallGifLzwHooks();
  EXPECT_EQ(ProcessLzwHooks().GifEncoder, &EncodeGifLzw);
  // The emitter stays available to a writer that asks for it.
  TImageParams params;
  params.GifLzwCompressor = EmitGifCodes;
  params.BitsPerSample = 8;
  const TBitmap picture = test::PatternBitmap(37, 11);
  TMemoryStream emitted, tabled;
  TLocalProgress progress;
  WriteGifStream(emitted, picture, params, progress.Link);
  params.GifLzwCompressor = nullptr;
  WriteGifStream(tabled, picture, params, progress.Link);
  ASSERT_FALSE(progress.Aborted);
  EXPECT_NE(emitted.Data(), tabled.Data());
  // The same indices whichever encoder wrote them.
  std::vector<TBitmap> back;
  for (const TMemoryStream* file : {&emitted, &tabled}) {
    TMemoryStream in(file->Data());
    std::int32_t count = 0;
    TImageParams readParams;
    ReadGifStream(in, back.emplace_back(), count, nullptr, false, progress.Link, readParams);
    ASSERT_FALSE(progress.Aborted);
  }
  for (std::int32_t y = 0; y < picture.Height(); ++y)
    for (std::int32_t x = 0; x < picture.Width(); ++x) ASSERT_EQ(back[0].GetPixel(x, y), back[1].GetPixel(x, y));
}

// A complete GIF whose table maps index i to gray level i, around the encoder's data,
// so an outside decoder's gray output is the index it decoded.
Bytes GrayRampGif(TGifLzwEncoder encode, std::int32_t width, std::int32_t height, const Bytes& indices, int bits,
                  bool interlaced) {
  Bytes gif = {'G', 'I', 'F', '8', '9', 'a', std::uint8_t(width), std::uint8_t(width >> 8),
               std::uint8_t(height), std::uint8_t(height >> 8), std::uint8_t(0x80 | (bits - 1)), 0, 0};
  for (int i = 0; i < (1 << bits); ++i) gif.insert(gif.end(), 3, std::uint8_t(i));
  gif.insert(gif.end(), {0x2C, 0, 0, 0, 0, std::uint8_t(width), std::uint8_t(width >> 8), std::uint8_t(height),
                         std::uint8_t(height >> 8), std::uint8_t(interlaced ? 0x40 : 0)});
  const Bytes data = Emit(encode, width, height, indices, bits, interlaced);
  gif.insert(gif.end(), data.begin(), data.end());
  gif.push_back(0x3B);
  return gif;
}

void ExpectOutsideDecodersRead(const test::TempDir& dir, TGifLzwEncoder encode, std::int32_t width,
                               std::int32_t height, const Bytes& indices, int bits, bool interlaced) {
  test::WriteFileBytes(dir.File("t.gif"), GrayRampGif(encode, width, height, indices, bits, interlaced));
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

TEST(GifEncoders, OutsideDecodersReadTheIndicesBack) {
  PICTAVO_REQUIRE_TOOL("giftopnm");
  PICTAVO_REQUIRE_TOOL("convert");
  test::TempDir dir;
  for (const TEncoder& encoder : kEncoders) {
    for (const TSize size : {TSize{1, 1}, TSize{123, 45}})
      for (int bits : {1, 2, 4, 8})
        for (const auto& [name, indices] : Patterns(size.Width, size.Height, bits))
          for (bool interlaced : {false, true}) {
            SCOPED_TRACE(std::string(encoder.Name) + ": " + name + " " + std::to_string(size.Width) + "x" +
                         std::to_string(size.Height) + " at " + std::to_string(bits) + " bits" +
                         (interlaced ? " interlaced" : ""));
            ExpectOutsideDecodersRead(dir, encoder.Encode, size.Width, size.Height, indices, bits, interlaced);
          }
    SCOPED_TRACE(std::string(encoder.Name) + ": a photo-like picture and a run past the table limit");
    ExpectOutsideDecodersRead(dir, encoder.Encode, 1001, 601, PhotoLike(1001, 601, 8), 8, false);
    Bytes longRun(3000u * 3000u, 9);
    longRun[4321] = 1;
    ExpectOutsideDecodersRead(dir, encoder.Encode, 3000, 3000, longRun, 8, false);
  }
}

}  // namespace
}  // namespace pictavo
