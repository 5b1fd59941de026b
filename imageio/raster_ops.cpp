#include "imageio/raster_ops.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "imageio/parallel.h"

namespace pictavo {

namespace {

constexpr std::array<std::uint8_t, 256> kReversedBits = [] {
  std::array<std::uint8_t, 256> t{};
  for (int i = 0; i < 256; ++i) {
    int r = 0;
    for (int b = 0; b < 8; ++b)
      if (i & (1 << b)) r |= 0x80 >> b;
    t[std::size_t(i)] = std::uint8_t(r);
  }
  return t;
}();

constexpr std::int32_t kTileX = 8, kTileY = 256;

// Destination rows y0..y1 of a turn, in tiles of kTileX pixels.
void TurnRgbRows(const std::uint8_t* base, TBitmap& dst, std::int32_t w, std::int32_t y0, std::int32_t y1,
                 std::ptrdiff_t stepX, std::ptrdiff_t stepY) {
  for (std::int32_t x0 = 0; x0 < w; x0 += kTileX) {
    const std::int32_t x1 = std::min(w, x0 + kTileX);
    for (std::int32_t y = y0; y < y1; ++y) {
      std::uint8_t* d = dst.RowStart(y) + 3 * std::ptrdiff_t(x0);
      const std::uint8_t* s = base + std::ptrdiff_t(y) * stepY + std::ptrdiff_t(x0) * stepX;
      for (std::int32_t x = x0; x < x1; ++x, d += 3, s += stepX) {
        d[0] = s[0];
        d[1] = s[1];
        d[2] = s[2];
      }
    }
  }
}

// Destination pixel (x, y) of a w x h turn is the source pixel at
// origin + x * stepX + y * stepY (byte offsets). Tiles are narrow across the source's
// rows and long along them: the few source lines in use stay in cache and are read in
// address order, which measured about twice as fast as square tiles.
void TurnRgb(const TBitmap& src, TBitmap& dst, std::ptrdiff_t origin, std::ptrdiff_t stepX, std::ptrdiff_t stepY) {
  const std::uint8_t* base = src.Bits() + origin;
  const std::int32_t w = dst.Width(), h = dst.Height();
  ParallelRange(0, (h + kTileY - 1) / kTileY, [&](std::int64_t firstTile, std::int64_t lastTile) {
    for (std::int64_t tile = firstTile; tile < lastTile; ++tile) {
      const std::int32_t y0 = std::int32_t(tile * kTileY);
      TurnRgbRows(base, dst, w, y0, std::min(h, y0 + kTileY), stepX, stepY);
    }
  }, MinRowsPerThread(std::int64_t(w) * kTileY));
}

// Transposes an 8 x 8 block of bits: byte i of the word (most significant first) is row
// i, and the most significant bit of a byte is column 0, as in our 1-bit rows.
inline std::uint64_t Transpose8x8(std::uint64_t x) {
  std::uint64_t t = (x ^ (x >> 7)) & 0x00AA00AA00AA00AAull;
  x ^= t ^ (t << 7);
  t = (x ^ (x >> 14)) & 0x0000CCCC0000CCCCull;
  x ^= t ^ (t << 14);
  t = (x ^ (x >> 28)) & 0x00000000F0F0F0F0ull;
  x ^= t ^ (t << 28);
  return x;
}

// dst (h x w) becomes the transpose of src (w x h), eight by eight bits: a page of a
// fax file turned by its Orientation tag has hundreds of millions of pixels, too many to
// move one bit at a time. Rows past the source's end read as white-zero, so the
// destination's unused tail bits come out clear.
void TransposeMono(const TBitmap& src, TBitmap& dst) {
  const std::int32_t w = src.Width(), h = src.Height();
  ParallelRange(0, (std::int64_t(w) + 7) / 8, [&](std::int64_t first, std::int64_t last) {
    for (std::int64_t c = first; c < last; ++c) {
      const int rows = int(std::min<std::int64_t>(8, w - 8 * c));
      for (std::int32_t r0 = 0; r0 < h; r0 += 8) {
        std::uint64_t block = 0;
        for (int i = 0; i < 8; ++i) block = (block << 8) | (r0 + i < h ? src.RowStart(r0 + i)[c] : 0u);
        block = Transpose8x8(block);
        for (int j = 0; j < rows; ++j)
          dst.RowStart(std::int32_t(8 * c + j))[r0 >> 3] = std::uint8_t(block >> (56 - 8 * j));
      }
    }
  }, MinRowsPerThread(8 * std::int64_t(h)));
}

enum class TTurn { kCounterClockwise, kClockwise, kTranspose };

void Turn(TBitmap& bmp, TTurn kind) {
  const std::int32_t w = bmp.Width(), h = bmp.Height();
  TBitmap dst(0, 0, bmp.PixelFormat());
  dst.SetSize(h, w);
  const std::ptrdiff_t stride = std::ptrdiff_t(bmp.RowBytes());
  if (bmp.PixelFormat() == pxRgb24) {
    switch (kind) {
      case TTurn::kCounterClockwise:  // (x, y) <- (w - 1 - y, x)
        TurnRgb(bmp, dst, 3 * std::ptrdiff_t(w - 1), stride, -3);
        break;
      case TTurn::kClockwise:  // (x, y) <- (y, h - 1 - x)
        TurnRgb(bmp, dst, std::ptrdiff_t(h - 1) * stride, -stride, 3);
        break;
      case TTurn::kTranspose:  // (x, y) <- (y, x)
        TurnRgb(bmp, dst, 0, stride, 3);
        break;
    }
  } else {
    // A turn is the transpose followed by a mirror: clockwise mirrors the columns,
    // counter-clockwise the rows.
    TransposeMono(bmp, dst);
    if (kind == TTurn::kClockwise) FlipHorizontal(dst);
    if (kind == TTurn::kCounterClockwise) FlipVertical(dst);
  }
  dst.Modified = bmp.Modified;
  bmp = std::move(dst);
}

typedef std::uint8_t TBytes16 __attribute__((vector_size(16)));

// Compiled for the baseline processor and for one with byte shuffles; the loader picks
// the one the machine runs.
#if defined(__x86_64__) && defined(__GNUC__)
#define PICTAVO_SHUFFLE_CLONES __attribute__((target_clones("ssse3", "default")))
#else
#define PICTAVO_SHUFFLE_CLONES
#endif

// Five pixels from each end at a time: the front block is read as 16 bytes from `a`, the
// back one as 16 bytes ending at the last pixel's last byte, and the byte each block holds
// beyond its five pixels goes back unchanged. The middle is swapped pixel by pixel.
PICTAVO_SHUFFLE_CLONES void FlipRowRgb(std::uint8_t* row, std::int32_t w) {
  std::uint8_t* a = row;
  std::uint8_t* b = row + 3 * std::ptrdiff_t(w - 1);
  for (; b - a >= 30; a += 15, b -= 15) {
    TBytes16 front, back;
    std::memcpy(&front, a, 16);
    std::memcpy(&back, b - 13, 16);
    const TBytes16 newFront = __builtin_shufflevector(back, front, 13, 14, 15, 10, 11, 12, 7, 8, 9, 4, 5, 6, 1, 2, 3, 31);
    const TBytes16 newBack = __builtin_shufflevector(front, back, 16, 12, 13, 14, 9, 10, 11, 6, 7, 8, 3, 4, 5, 0, 1, 2);
    std::memcpy(a, &newFront, 16);
    std::memcpy(b - 13, &newBack, 16);
  }
  for (; a < b; a += 3, b -= 3) {
    std::uint8_t t[3];
    std::memcpy(t, a, 3);
    std::memcpy(a, b, 3);
    std::memcpy(b, t, 3);
  }
}

// Reverses the byte order and the bits of each byte, then shifts the row left by the
// unused tail bits so that pixel 0 takes pixel w - 1.
void FlipRowMono(std::uint8_t* row, std::int32_t w, std::vector<std::uint8_t>& tmp) {
  const std::size_t n = std::size_t((std::int64_t(w) + 7) / 8);
  const int pad = int(n * 8 - std::size_t(w));
  for (std::size_t i = 0; i < n; ++i) tmp[i] = kReversedBits[row[n - 1 - i]];
  tmp[n] = 0;
  for (std::size_t i = 0; i < n; ++i)
    row[i] = pad ? std::uint8_t((tmp[i] << pad) | (tmp[i + 1] >> (8 - pad))) : tmp[i];
}

}  // namespace

void FlipHorizontal(TBitmap& bmp) {
  const std::int32_t w = bmp.Width();
  const bool rgb = bmp.PixelFormat() == pxRgb24;
  ParallelRange(0, bmp.Height(), [&](std::int64_t first, std::int64_t last) {
    std::vector<std::uint8_t> tmp(rgb ? 0 : std::size_t(bmp.RowBytes()) + 1);
    for (std::int32_t y = std::int32_t(first); y < last; ++y) {
      if (rgb) FlipRowRgb(bmp.RowStart(y), w);
      else FlipRowMono(bmp.RowStart(y), w, tmp);
    }
  }, MinRowsPerThread(w));
}

void FlipVertical(TBitmap& bmp) {
  const std::size_t n = std::size_t(bmp.RowBytes());
  const std::int32_t h = bmp.Height();
  ParallelRange(0, h / 2, [&](std::int64_t first, std::int64_t last) {
    std::vector<std::uint8_t> tmp(n);
    for (std::int32_t a = std::int32_t(first); a < last; ++a) {
      const std::int32_t b = h - 1 - a;
      std::memcpy(tmp.data(), bmp.RowStart(a), n);
      std::memcpy(bmp.RowStart(a), bmp.RowStart(b), n);
      std::memcpy(bmp.RowStart(b), tmp.data(), n);
    }
  }, MinRowsPerThread(2 * std::int64_t(bmp.Width())));
}

void RotateQuarterTurns(TBitmap& bmp, int quarterTurns) {
  const int q = ((quarterTurns % 4) + 4) % 4;
  if (q == 0 || bmp.Empty()) return;
  if (q == 2) {
    FlipVertical(bmp);
    FlipHorizontal(bmp);
    return;
  }
  Turn(bmp, q == 1 ? TTurn::kCounterClockwise : TTurn::kClockwise);
}

void Transpose(TBitmap& bmp) {
  if (bmp.Empty()) return;
  Turn(bmp, TTurn::kTranspose);
}

void InvertBytes(const std::uint8_t* from, std::uint8_t* to, std::size_t count) {
  // Eight bytes at a time: the compiler does not widen the byte loop at our optimisation
  // level, and every row of a negative or a black-and-white page passes through here.
  std::size_t i = 0;
  for (; i + 8 <= count; i += 8) {
    std::uint64_t word;
    std::memcpy(&word, from + i, 8);
    word = ~word;
    std::memcpy(to + i, &word, 8);
  }
  for (; i < count; ++i) to[i] = std::uint8_t(~from[i]);
}

}  // namespace pictavo
