/*
 * Clamps rectangles, copies whole bitmaps, rectangles and bit runs, and merges pixels through
 * selection masks. In 1-bit rows the most significant bit is the leftmost pixel. pxRgb24 rows move
 * three bytes per pixel with memcpy, and other formats go through CopyBits.
 */
#include "processing/region.h"

#include <algorithm>
#include <cstring>

namespace pictavo {

namespace {

// Pixel x lives in byte x / 8 under the mask 0x80 >> x % 8; x = 10 reads byte 1 with 0x20.
inline bool MonoBit(const std::uint8_t* row, std::int64_t x) { return row[x >> 3] & (0x80 >> (x & 7)); }
inline void SetMonoBit(std::uint8_t* row, std::int64_t x, bool v) {
  const std::uint8_t bit = std::uint8_t(0x80 >> (x & 7));
  row[x >> 3] = v ? std::uint8_t(row[x >> 3] | bit) : std::uint8_t(row[x >> 3] & ~bit);
}

// d + floor((s - d) * v / 256): an arithmetic shift floors negative differences too.
inline std::uint8_t BlendByte(std::uint8_t d, std::uint8_t s, int v) {
  // With d = 100, s = 0 and v = 128, the step is -12800 >> 8 = -50, giving 50; v = 255 from 0
  // towards 255 gives 254.
  return std::uint8_t(d + (((int(s) - int(d)) * v) >> 8));
}

}  // namespace

// Right and Bottom clamp upward from the already clamped Left and Top, so {5, 0, 3, 4} in a 10x10
// bitmap becomes a zero-width rectangle at column 5.
TRect ClampRect(TRect r, std::int32_t width, std::int32_t height) {
  r.Left = std::clamp(r.Left, 0, width);
  r.Right = std::clamp(r.Right, r.Left, width);
  r.Top = std::clamp(r.Top, 0, height);
  r.Bottom = std::clamp(r.Bottom, r.Top, height);
  return r;
}

void CopyBitmap(const TBitmap& source, TBitmap& dest) {
  // Dest keeps its own Modified flag, here and in CopyRegion, so copying pixels does not change
  // it.
  if (&source == &dest) return;
  const bool modified = dest.Modified;
  dest = source;
  dest.Modified = modified;
}

void CopyRegion(const TBitmap& source, TBitmap& dest, std::int32_t left, std::int32_t top, std::int32_t right,
                std::int32_t bottom) {
  // A right or bottom of 0 stands for the full extent, so (0, 0, 0, 0) copies the whole bitmap.
  if (right == 0) right = source.Width();
  if (bottom == 0) bottom = source.Height();
  const TRect r = ClampRect({left, top, right, bottom}, source.Width(), source.Height());
  // The result is built apart and moved in last, so dest may be source itself.
  TBitmap out(0, 0, source.PixelFormat());
  out.SetSize(r.Width(), r.Height());
  for (std::int32_t y = 0; y < r.Height(); ++y) {
    const std::uint8_t* s = source.RowStart(r.Top + y);
    if (source.PixelFormat() == pxRgb24)
      std::memcpy(out.RowStart(y), s + 3 * std::int64_t(r.Left), 3 * std::size_t(r.Width()));
    else
      CopyBits(out.RowStart(y), s, 0, r.Width(), r.Left);
  }
  out.Modified = dest.Modified;
  dest = std::move(out);
}

void CopyBits(std::uint8_t* dest, const std::uint8_t* source, std::int64_t destBit, std::int64_t count,
              std::int64_t sourceBit) {
  // Whole bytes at once when both ends are byte-aligned; the ragged edges bit by bit.
  if (((destBit | sourceBit) & 7) == 0) {
    // For 21 bits from bit 8 to bit 16, two bytes go by memmove and the loop copies the last 5
    // bits singly.
    const std::int64_t bytes = count >> 3;
    std::memmove(dest + (destBit >> 3), source + (sourceBit >> 3), std::size_t(bytes));
    destBit += bytes * 8;
    sourceBit += bytes * 8;
    count -= bytes * 8;
  }
  for (std::int64_t i = 0; i < count; ++i) SetMonoBit(dest, destBit + i, MonoBit(source, sourceBit + i));
}

void MergeThroughMask(const TImageMask& mask, TBitmap& dest, const TBitmap& source, bool sourceOffset,
                      bool destOffset) {
  if (mask.IsEmpty() || dest.PixelFormat() != source.PixelFormat()) return;
  if (mask.BitsPerPixel() != 1 && mask.BitsPerPixel() != 8) return;
  // With sourceOffset, mask column x reads source column x - X1, so a source the size of the box
  // lines up with the box; without it, source and mask share coordinates.
  const std::int32_t sx = sourceOffset ? mask.X1 : 0, sy = sourceOffset ? mask.Y1 : 0;
  const std::int32_t dx = destOffset ? mask.X1 : 0, dy = destOffset ? mask.Y1 : 0;
  // Mask pixels whose source and destination both exist; a stale box is cut down too.
  const std::int64_t x0 = std::max<std::int64_t>({mask.X1, 0, sx, dx});
  const std::int64_t y0 = std::max<std::int64_t>({mask.Y1, 0, sy, dy});
  const std::int64_t x1 = std::min<std::int64_t>({std::int64_t(mask.X2) + 1, mask.Width(),
                                                  std::int64_t(source.Width()) + sx, std::int64_t(dest.Width()) + dx});
  const std::int64_t y1 = std::min<std::int64_t>({std::int64_t(mask.Y2) + 1, mask.Height(),
                                                  std::int64_t(source.Height()) + sy, std::int64_t(dest.Height()) + dy});
  const bool rgb = source.PixelFormat() == pxRgb24;
  const bool alpha = mask.BitsPerPixel() == 8;
  for (std::int64_t y = y0; y < y1; ++y) {
    const std::uint8_t* m = mask.Row(std::int32_t(y));
    const std::uint8_t* s = source.RowStart(std::int32_t(y - sy));
    std::uint8_t* d = dest.RowStart(std::int32_t(y - dy));
    for (std::int64_t x = x0; x < x1; ++x) {
      // A 1-bit mask counts as 0 or 255. Any nonzero value copies 1-bit pixels outright, and under
      // a 1-bit mask it copies RGB pixels outright too; only an 8-bit mask on RGB blends.
      const int v = alpha ? m[x] : (MonoBit(m, x) ? 255 : 0);
      if (v == 0) continue;
      const std::int64_t xs = x - sx, xd = x - dx;
      if (!rgb) {
        SetMonoBit(d, xd, MonoBit(s, xs));
      } else if (!alpha) {
        std::memcpy(d + 3 * xd, s + 3 * xs, 3);
      } else {
        for (int c = 0; c < 3; ++c) d[3 * xd + c] = BlendByte(d[3 * xd + c], s[3 * xs + c], v);
      }
    }
  }
}

void Blit(const TBitmap& source, TBitmap& dest, std::int32_t x, std::int32_t y) {
  if (source.PixelFormat() != dest.PixelFormat()) return;
  // The copied span is the overlap of [x, x + source width) with dest; x = -3 starts at dest
  // column 0 and source column 3.
  const std::int64_t x0 = std::max<std::int64_t>(x, 0), y0 = std::max<std::int64_t>(y, 0);
  const std::int64_t x1 = std::min<std::int64_t>(std::int64_t(x) + source.Width(), dest.Width());
  const std::int64_t y1 = std::min<std::int64_t>(std::int64_t(y) + source.Height(), dest.Height());
  for (std::int64_t row = y0; row < y1; ++row) {
    const std::uint8_t* s = source.RowStart(std::int32_t(row - y));
    std::uint8_t* d = dest.RowStart(std::int32_t(row));
    if (dest.PixelFormat() == pxRgb24)
      std::memcpy(d + 3 * x0, s + 3 * (x0 - x), std::size_t(3 * (x1 - x0)));
    else
      CopyBits(d, s, x0, x1 - x0, x0 - x);
  }
}

}  // namespace pictavo
