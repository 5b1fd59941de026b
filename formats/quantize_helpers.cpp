// The small colour conversions every palette or 1-bit writer shares.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "formats/quantize.h"
#include "imageio/parallel.h"

namespace pictavo {

namespace {

// Ordered-dither thresholds in the range 0..63, compared against a pixel's level of 0..63.
constexpr std::uint8_t kDitherMatrix[8][8] = {
    {0, 32, 8, 40, 2, 34, 10, 42},   {48, 16, 56, 24, 50, 18, 58, 26},
    {12, 44, 4, 36, 14, 46, 6, 38},  {60, 28, 52, 20, 62, 30, 54, 22},
    {3, 35, 11, 43, 1, 33, 9, 41},   {51, 19, 59, 27, 49, 17, 57, 25},
    {15, 47, 7, 39, 13, 45, 5, 37},  {63, 31, 55, 23, 61, 29, 53, 21},
};

void ReportRow(TIOProgress* progress, std::int32_t rowsDone, std::int32_t height) {
  // Reports nothing unless there is both a progress object and a handler.
  if (progress && progress->Handler)
    progress->Report(int(std::trunc(double(rowsDone) * 100.0 / (double(height) + 0.5))));
}

std::uint8_t Luminance(TBgrTriple c) {
  // The weights sum to 99, not 100, so white gives 252.45, which rounds to 252.
  return std::uint8_t(std::nearbyint((21.0 * c.Red + 71.0 * c.Green + 7.0 * c.Blue) / 100.0));
}

// Flips every byte of each row, padding bits included, which swaps the meaning of set and clear
// bits.
void InvertBits(TBitmap& mono) {
  for (std::int32_t y = 0; y < mono.Height(); ++y) {
    std::uint8_t* row = mono.RowStart(y);
    for (std::int64_t i = 0; i < mono.RowBytes(); ++i) row[i] = std::uint8_t(~row[i]);
  }
}

}  // namespace

// Succeeds only when the picture has exactly two distinct colours. A set bit marks a pixel that
// differs from the first colour seen, the top-left one. On failure `mono`, `first` and `second`
// are left untouched.
bool ReduceToTwoColors(const TBitmap& bitmap, TBitmap& mono, TBgrTriple& first, TBgrTriple& second) {
  if (bitmap.PixelFormat() != pxRgb24 || bitmap.Empty()) return false;
  TBitmap copy(bitmap.Width(), bitmap.Height(), pxMono1);
  std::vector<TBgrTriple> seen;
  // The scan stops after the row in which a third colour appears, because the result is already
  // known to be a failure.
  for (std::int32_t y = 0; y < bitmap.Height() && seen.size() < 3; ++y) {
    const std::uint8_t* src = bitmap.RowStart(y);
    std::uint8_t* dst = copy.RowStart(y);
    for (std::int32_t x = 0; x < bitmap.Width(); ++x, src += 3) {
      const TBgrTriple c{src[0], src[1], src[2]};
      if (std::find(seen.begin(), seen.end(), c) == seen.end()) seen.push_back(c);
      if (!(c == seen[0])) dst[x >> 3] |= std::uint8_t(0x80 >> (x & 7));
    }
  }
  // Both a single-colour picture and a picture with three or more colours fail here.
  if (seen.size() != 2) return false;
  first = seen[0];
  second = seen[1];
  // Clear bits must stand for the darker colour. If the second colour is darker, the bits are
  // inverted and the two colours swapped.
  if (Luminance(second) < Luminance(first)) {
    InvertBits(copy);
    std::swap(first, second);
  }
  mono = std::move(copy);
  return true;
}

void DitherToBlackWhite(TBitmap& bitmap, TIOProgress* progress) {
  if (bitmap.PixelFormat() != pxRgb24) return;
  TBitmap mono(bitmap.Width(), bitmap.Height(), pxMono1);
  for (std::int32_t y = 0; y < bitmap.Height(); ++y) {
    const std::uint8_t* src = bitmap.RowStart(y);
    std::uint8_t* dst = mono.RowStart(y);
    for (std::int32_t x = 0; x < bitmap.Width(); ++x, src += 3) {
      // This is the same weighting, divided by 400 to give a range of 0..63. White gives 99 × 255
      // / 400 = 63, black gives 0.
      const int level = (21 * src[2] + 71 * src[1] + 7 * src[0]) / 400;
      // A pixel is set when its threshold is below its level. Black is never set, and white is set
      // everywhere except where the threshold is 63.
      if (kDitherMatrix[x & 7][y & 7] < level) dst[x >> 3] |= std::uint8_t(0x80 >> (x & 7));
    }
    ReportRow(progress, y + 1, bitmap.Height());
  }
  mono.Modified = bitmap.Modified;
  bitmap = std::move(mono);
}

void ExpandToRgb24(const TBitmap& source, TBitmap& destination, TIOProgress* progress) {
  // By default, clear bits become black and set bits become white.
  ExpandToRgb24(source, destination, {0, 0, 0}, {255, 255, 255}, progress);
}

void ExpandToRgb24(const TBitmap& source, TBitmap& destination, TBgrTriple clear, TBgrTriple set,
                   TIOProgress* progress) {
  if (source.PixelFormat() == pxRgb24) {
    // An RGB24 source is copied as it is, and the two colours are ignored.
    destination = source;
    return;
  }
  TBitmap out(source.Width(), source.Height(), pxRgb24);
  const TBgrTriple colours[2] = {clear, set};
  for (std::int32_t y = 0; y < source.Height(); ++y) {
    const std::uint8_t* src = source.RowStart(y);
    std::uint8_t* dst = out.RowStart(y);
    for (std::int32_t x = 0; x < source.Width(); ++x, dst += 3) {
      // Bit 7 of each byte is the leftmost of its eight pixels.
      const TBgrTriple c = colours[(src[x >> 3] >> (7 - (x & 7))) & 1];
      dst[0] = c.Blue;
      dst[1] = c.Green;
      dst[2] = c.Red;
    }
    ReportRow(progress, y + 1, source.Height());
  }
  // `destination` is written only here, so it may be the same bitmap as `source`.
  destination = std::move(out);
}

void ApplyTwoColourPalette(TBitmap& bitmap, TBgrTriple clear, TBgrTriple set) {
  constexpr TBgrTriple kBlack{0, 0, 0}, kWhite{255, 255, 255};
  // A black-and-white pair already matches the bits, so nothing is done.
  if (bitmap.PixelFormat() != pxMono1 || (clear == kBlack && set == kWhite)) return;
  // The reversed pair keeps the 1-bit format by inverting the bits. Any other pair expands the
  // bitmap to RGB24.
  if (clear == kWhite && set == kBlack)
    InvertBits(bitmap);
  else
    ExpandToRgb24(bitmap, bitmap, clear, set);
}

int NearestPaletteIndex(const TBgrTriple* palette, int count, TBgrTriple colour) {
  int best = 0, bestDistance = 1 << 30;
  for (int i = 0; i < count; ++i) {
    // Distance is the sum of the channel differences. On ties the lower index wins, and a `count`
    // of 0 returns 0.
    const int d = std::abs(palette[i].Blue - colour.Blue) + std::abs(palette[i].Green - colour.Green) +
                  std::abs(palette[i].Red - colour.Red);
    if (d < bestDistance) {
      bestDistance = d;
      best = i;
    }
  }
  return best;
}

void QuantizeInPlace(TBitmap& bitmap, int colours, TBgrTriple* palette, TIOProgress* progress) {
  if (bitmap.PixelFormat() != pxRgb24) return;
  // The local buffer is used only when no palette is passed, and always has at least one entry.
  std::vector<TBgrTriple> own(static_cast<std::size_t>(std::max(colours, 1)));
  TBgrTriple* entries = palette ? palette : own.data();
  const TColorQuantizer quantizer(bitmap, entries, colours);
  ParallelRows(
      0, bitmap.Height(),
      [&](std::int64_t first, std::int64_t last, auto done) {
        // Each chunk of rows gets its own index buffer, so no two threads share one.
        std::vector<int> indices(static_cast<std::size_t>(bitmap.Width()));
        for (std::int32_t y = std::int32_t(first); y < last; ++y) {
          std::uint8_t* p = bitmap.RowStart(y);
          quantizer.MapRow(p, bitmap.Width(), indices.data());
          for (std::int32_t x = 0; x < bitmap.Width(); ++x, p += 3) {
            const TBgrTriple c = entries[indices[std::size_t(x)]];
            p[0] = c.Blue;
            p[1] = c.Green;
            p[2] = c.Red;
          }
          // Marks row `y` as done, which leads to the progress callback below.
          done(y);
        }
      },
      [&](std::int64_t y) { ReportRow(progress, std::int32_t(y + 1), bitmap.Height()); },
      MinRowsPerThread(bitmap.Width()));
}

}  // namespace pictavo
