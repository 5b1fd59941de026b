#pragma once
// Running the PCX, Targa and anymap codecs on bytes in memory, and comparing their pixels
// with what outside tools decode.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "formats/quantize.h"
#include "imageio/codec_table.h"
#include "imageio/stream.h"
#include "support/test_support.h"

namespace pictavo::test {

struct TCodecResult {
  bool Aborted = false;
  std::string Reason;
};

inline std::vector<std::uint8_t> Bytes(std::initializer_list<int> b) {
  std::vector<std::uint8_t> v;
  for (int x : b) v.push_back(std::uint8_t(x));
  return v;
}

inline TCodecResult ReadBytes(TReadProc read, const std::vector<std::uint8_t>& data, TBitmap& bitmap,
                              TImageParams& params, bool paramsOnly = false, std::int64_t dataSize = 0) {
  TMemoryStream stream(data);
  TLocalProgress progress;
  TReadContext context;
  context.ParamsOnly = paramsOnly;
  context.DataSize = dataSize;
  read(stream, bitmap, params, progress.Link, context);
  return {progress.Aborted, progress.Reason};
}

inline std::vector<std::uint8_t> WriteBytes(TWriteProc write, const TBitmap& bitmap, TImageParams& params,
                                            TCodecResult* result = nullptr) {
  TMemoryStream stream;
  TLocalProgress progress;
  write(stream, bitmap, params, progress.Link, {});
  if (result) *result = {progress.Aborted, progress.Reason};
  return stream.Data();
}

inline TBitmap AsRgb(const TBitmap& b) {
  TBitmap copy = b;
  copy.SetPixelFormat(pxRgb24);
  return copy;
}

// The largest difference of any channel of any pixel; 256 when the sizes differ.
inline int MaxChannelDiff(const TBitmap& a, const TBitmap& b) {
  if (a.Width() != b.Width() || a.Height() != b.Height()) return 256;
  int most = 0;
  for (std::int32_t y = 0; y < a.Height(); ++y)
    for (std::int32_t x = 0; x < a.Width(); ++x) {
      const TBgrTriple p = a.GetPixel(x, y), q = b.GetPixel(x, y);
      most = std::max({most, std::abs(p.Red - q.Red), std::abs(p.Green - q.Green), std::abs(p.Blue - q.Blue)});
    }
  return most;
}

// Runs a shell command that writes a binary PPM to `ppm` and reads it.
inline bool ToolDecode(const std::string& command, const std::string& ppm, TBitmap& out) {
  if (Run(command + " 2>/dev/null") != 0) return false;
  return ReadPpm(ppm, out);
}

// The picture as a palette writer stores it: every pixel replaced by the quantizer's colour.
inline TBitmap Quantized(const TBitmap& b, int colours) {
  std::vector<TBgrTriple> palette(static_cast<std::size_t>(colours));
  const TColorQuantizer q(b, palette.data(), colours);
  TBitmap out = b;
  for (std::int32_t y = 0; y < b.Height(); ++y)
    for (std::int32_t x = 0; x < b.Width(); ++x) out.SetPixel(x, y, palette[std::size_t(q.ColorIndex(b.GetPixel(x, y)))]);
  return out;
}

// A picture with few colours, so that palette writers keep every colour.
inline TBitmap FewColours(std::int32_t width, std::int32_t height, int colours) {
  TBitmap b(width, height, pxRgb24);
  for (std::int32_t y = 0; y < height; ++y)
    for (std::int32_t x = 0; x < width; ++x) {
      const int i = (x / 3 + y) % colours;
      b.SetPixel(x, y, {std::uint8_t(i * 37), std::uint8_t(255 - i * 53), std::uint8_t(i * 91)});
    }
  return b;
}

// A shell command with every "@" replaced by the folder's path and a slash.
inline std::string InFolder(const std::string& command, const TempDir& dir) {
  std::string out;
  for (char c : command) out += c == '@' ? dir.Path() + "/" : std::string(1, c);
  return out;
}

// Decodes a file with our reader into a 24-bit picture; false when the reader fails.
inline bool OurDecode(TReadProc read, const std::string& path, TBitmap& out, TImageParams& params) {
  TBitmap bmp;
  const TCodecResult r = ReadBytes(read, ReadFileBytes(path), bmp, params, false, 0);
  EXPECT_FALSE(r.Aborted) << path << ": " << r.Reason;
  out = AsRgb(bmp);
  return !r.Aborted;
}

// Source pictures the tool tests start from: a 24-bit pattern, few-colour pictures for the
// palette layouts and a black-and-white one.
inline void WriteToolSources(const TempDir& dir) {
  WritePpm(dir.File("src.ppm"), PatternBitmap(37, 23));
  WritePpm(dir.File("few16.ppm"), FewColours(37, 23, 16));
  WritePpm(dir.File("few4.ppm"), FewColours(37, 23, 4));
  ASSERT_EQ(Run("ppmtopgm " + dir.File("src.ppm") + " | pgmtopbm > " + dir.File("mono.pbm")), 0);
}

// A file an outside tool makes as @f.EXT, the tool command that decodes it into @ref.ppm,
// and how far our channels may differ from the tool's.
struct TToolCase {
  const char* Make;
  const char* Decode;
  int Tolerance = 0;
};

// Makes each case's file, decodes it with the tool and with `read`, and compares the two.
inline void ExpectToolDecodesMatch(const TempDir& dir, TReadProc read, const std::string& file,
                                   const std::vector<TToolCase>& cases) {
  for (const TToolCase& c : cases) {
    ASSERT_EQ(Run(InFolder(c.Make, dir) + " 2>/dev/null"), 0) << c.Make;
    TBitmap ours, ref;
    TImageParams params;
    ASSERT_TRUE(ToolDecode(InFolder(c.Decode, dir), dir.File("ref.ppm"), ref)) << c.Make;
    ASSERT_TRUE(OurDecode(read, dir.File(file), ours, params)) << c.Make;
    EXPECT_LE(MaxChannelDiff(ours, ref), c.Tolerance) << c.Make;
  }
}

}  // namespace pictavo::test
