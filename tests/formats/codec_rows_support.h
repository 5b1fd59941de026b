#pragma once
// Shared by the row source and row writer tests: small rasters, a digest of bytes, and
// saving or loading through a codec slot in memory.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "imageio/codec_table.h"

namespace pictavo::test {

// FNV-1a over the bytes: enough to pin a writer's output.
inline std::uint64_t Digest(const std::vector<std::uint8_t>& bytes) {
  std::uint64_t h = 1469598103934665603ull;
  for (std::uint8_t b : bytes) h = (h ^ b) * 1099511628211ull;
  return h;
}

// A 1-bit page: text-like runs of black on white, different on every row.
inline TBitmap PageBitmap(std::int32_t width, std::int32_t height) {
  TBitmap page(width, height, pxMono1);
  for (std::int32_t y = 0; y < height; ++y)
    for (std::int32_t x = 0; x < width; ++x) {
      const bool black = ((x / 3 + y / 2) % 5 == 0) || ((x * 7 + y * 3) % 23 < 2);
      page.SetPixel(x, y, black ? TBgrTriple{0, 0, 0} : TBgrTriple{255, 255, 255});
    }
  return page;
}

struct TSaved {
  std::vector<std::uint8_t> Bytes;
  bool Aborted = false;
  std::string Reason;
};

inline TSaved SaveThrough(std::int32_t fileType, const TBitmap& bitmap, TImageParams& params,
                          bool streamHeaders = false) {
  TMemoryStream out;
  TLocalProgress progress;
  TWriteContext ctx;
  ctx.StreamHeaders = streamHeaders;
  FormatCodec(fileType).Write(out, bitmap, params, progress.Link, ctx);
  return {out.Data(), progress.Aborted, progress.Reason};
}

}  // namespace pictavo::test

namespace pictavo::test {

// A file read whole and read as rows, with what each left in its parameters record.
struct TBothReads {
  TBitmap Whole;
  TImageParams WholeParams;
  std::string WholeReason;
  bool Streamed = false;
  TRowLayout Layout;
  // The rows as B,G,R (swapped back when the source handed out R,G,B), without padding.
  std::vector<std::vector<std::uint8_t>> Rows;
  // Bands handed out where the file's bytes lie.
  std::int32_t BandsInPlace = 0;
  TImageParams RowParams;
  bool RowsAborted = false;
  std::string RowsReason;
};

// Reads `bytes` whole through the codec's reader and as rows in bands of `band` rows (the
// last band shorter; 0 for the source's preferred height), both as file loads. `prepare` sets the parameters before each read.
void ReadBothWays(TBothReads& r, std::int32_t fileType, const std::vector<std::uint8_t>& bytes, std::int32_t band,
                        const std::function<void(TImageParams&)>& prepare = {}, TImageMask* mask = nullptr);

}  // namespace pictavo::test
