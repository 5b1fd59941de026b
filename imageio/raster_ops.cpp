#include "imageio/raster_ops.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace pictavo {

namespace {

inline bool MonoBit(const std::uint8_t* row, std::int32_t x) { return row[x >> 3] & (0x80 >> (x & 7)); }
inline void SetMonoBit(std::uint8_t* row, std::int32_t x, bool v) {
  const std::uint8_t bit = std::uint8_t(0x80 >> (x & 7));
  row[x >> 3] = v ? std::uint8_t(row[x >> 3] | bit) : std::uint8_t(row[x >> 3] & ~bit);
}

// Destination pixel (dx, dy) takes source pixel map(dx, dy); the destination is w x h.
template <typename Map>
TBitmap Remap(const TBitmap& src, std::int32_t w, std::int32_t h, Map map) {
  TBitmap dst(0, 0, src.PixelFormat());
  dst.SetSize(w, h);
  // Walk destination rows in bands so the source columns read stay in cache.
  constexpr std::int32_t kBand = 16;
  for (std::int32_t y0 = 0; y0 < h; y0 += kBand) {
    const std::int32_t y1 = std::min(h, y0 + kBand);
    for (std::int32_t x0 = 0; x0 < w; x0 += kBand) {
      const std::int32_t x1 = std::min(w, x0 + kBand);
      for (std::int32_t y = y0; y < y1; ++y) {
        std::uint8_t* d = dst.RowStart(y);
        for (std::int32_t x = x0; x < x1; ++x) {
          std::int32_t sx, sy;
          map(x, y, sx, sy);
          const std::uint8_t* s = src.RowStart(sy);
          if (src.PixelFormat() == pxRgb24) {
            std::memcpy(d + 3 * x, s + 3 * sx, 3);
          } else {
            SetMonoBit(d, x, MonoBit(s, sx));
          }
        }
      }
    }
  }
  dst.Modified = src.Modified;
  return dst;
}

}  // namespace

void FlipHorizontal(TBitmap& bmp) {
  const std::int32_t w = bmp.Width();
  for (std::int32_t y = 0; y < bmp.Height(); ++y) {
    std::uint8_t* row = bmp.RowStart(y);
    if (bmp.PixelFormat() == pxRgb24) {
      for (std::int32_t a = 0, b = w - 1; a < b; ++a, --b) {
        std::uint8_t* pa = row + 3 * a;
        std::uint8_t* pb = row + 3 * b;
        std::swap(pa[0], pb[0]);
        std::swap(pa[1], pb[1]);
        std::swap(pa[2], pb[2]);
      }
    } else {
      for (std::int32_t a = 0, b = w - 1; a < b; ++a, --b) {
        const bool va = MonoBit(row, a), vb = MonoBit(row, b);
        SetMonoBit(row, a, vb);
        SetMonoBit(row, b, va);
      }
    }
  }
}

void FlipVertical(TBitmap& bmp) {
  const std::size_t n = std::size_t(bmp.RowBytes());
  std::vector<std::uint8_t> tmp(n);
  for (std::int32_t a = 0, b = bmp.Height() - 1; a < b; ++a, --b) {
    std::memcpy(tmp.data(), bmp.RowStart(a), n);
    std::memcpy(bmp.RowStart(a), bmp.RowStart(b), n);
    std::memcpy(bmp.RowStart(b), tmp.data(), n);
  }
}

void RotateQuarterTurns(TBitmap& bmp, int quarterTurns) {
  const int q = ((quarterTurns % 4) + 4) % 4;
  if (q == 0 || bmp.Empty()) return;
  if (q == 2) {
    FlipVertical(bmp);
    FlipHorizontal(bmp);
    return;
  }
  const std::int32_t w = bmp.Width(), h = bmp.Height();
  if (q == 1) {
    // Counter-clockwise: the top row becomes the left column, read bottom to top.
    bmp = Remap(bmp, h, w, [w](std::int32_t x, std::int32_t y, std::int32_t& sx, std::int32_t& sy) {
      sx = w - 1 - y;
      sy = x;
    });
  } else {
    bmp = Remap(bmp, h, w, [h](std::int32_t x, std::int32_t y, std::int32_t& sx, std::int32_t& sy) {
      sx = y;
      sy = h - 1 - x;
    });
  }
}

void Transpose(TBitmap& bmp) {
  if (bmp.Empty()) return;
  bmp = Remap(bmp, bmp.Height(), bmp.Width(), [](std::int32_t x, std::int32_t y, std::int32_t& sx, std::int32_t& sy) {
    sx = y;
    sy = x;
  });
}

}  // namespace pictavo
