// Free rotation by three shears (horizontal, vertical, horizontal) over packed 3-byte
// buffers. Only the per-line offsets and weights come from floating point; pixels are
// blended with 12-bit integer weights.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "processing/geometry.h"

namespace pictavo {

namespace {

constexpr double kPi = 3.14159265358979323846;

inline std::int64_t RoundEven(double v) { return std::int64_t(std::nearbyint(v)); }

struct TPixel {
  std::uint8_t b, g, r;
};

inline TPixel Blend(TPixel p, TPixel q, int x, int y) {
  return {ShearBlend(p.b, q.b, x, y), ShearBlend(p.g, q.g, x, y), ShearBlend(p.r, q.r, x, y)};
}

inline TPixel Load(const std::uint8_t* p) { return {p[0], p[1], p[2]}; }
inline void Store(std::uint8_t* p, TPixel v) {
  p[0] = v.b;
  p[1] = v.g;
  p[2] = v.r;
}

void FillPixels(std::uint8_t* dst, std::int64_t count, TPixel bg) {
  for (std::int64_t i = 0; i < count; ++i) Store(dst + 3 * i, bg);
}

// One horizontal shear line: the n pixels of `src` land at x0.. of a line of `len`
// pixels already filled with the background; pixels outside are dropped. With
// antialiasing each pixel is blended with its predecessor inside the line (the
// background before the first), and a last pixel blends the final one into the
// background when the shift was rounded down.
void ShearLine(const std::uint8_t* src, std::int64_t n, std::uint8_t* dst, std::int64_t len, std::int64_t x0,
               bool antialias, int wPrev, int wCur, TPixel bg) {
  const std::int64_t k0 = std::max<std::int64_t>(0, -x0), k1 = std::min<std::int64_t>(n, len - x0);
  if (!antialias) {
    if (k1 > k0) std::memcpy(dst + 3 * (x0 + k0), src + 3 * k0, std::size_t(3 * (k1 - k0)));
    return;
  }
  TPixel prev = bg;
  for (std::int64_t k = k0; k < k1; ++k) {
    const TPixel cur = Load(src + 3 * k);
    Store(dst + 3 * (x0 + k), Blend(prev, cur, wPrev, wCur));
    prev = cur;
  }
  if (wPrev > 0 && x0 + n < len && x0 + n >= 0) Store(dst + 3 * (x0 + n), Blend(prev, bg, wPrev, wCur));
}

struct TProgressCounter {
  const TWorkerProgress& Link;
  double Step;
  std::int64_t N = 0;
  void Next() { Link.Report(int(double(N++) * Step)); }
};

// Pass 2: column j of `src` (e1 x h) moves down by off[j] into `dst` (e1 x f), walked in
// bands of columns so the rows read and written stay in cache.
void VerticalShear(const std::vector<std::uint8_t>& src, std::vector<std::uint8_t>& dst, const TShearSizes& z,
                   std::int64_t h, bool positive, bool antialias, TPixel bg, TProgressCounter& progress) {
  const std::int64_t e1 = z.E1, f = z.F;
  std::vector<std::int64_t> off(static_cast<std::size_t>(e1));
  std::vector<int> wv(static_cast<std::size_t>(e1));
  for (std::int64_t j = 0; j < e1; ++j) {
    const double s = positive ? z.D * double(e1 - j) : z.D * double(j);
    const std::int64_t u = RoundEven(s);
    wv[std::size_t(j)] = int(RoundEven((s - double(u)) * 4096));
    off[std::size_t(j)] = u - z.G;
  }
  FillPixels(dst.data(), e1 * f, bg);
  constexpr std::int64_t kBand = 64;
  for (std::int64_t j0 = 0; j0 < e1; j0 += kBand) {
    const std::int64_t j1 = std::min(e1, j0 + kBand);
    for (std::int64_t j = j0; j < j1; ++j) progress.Next();
    for (std::int64_t i = 0; i < h; ++i) {
      const std::uint8_t* s = src.data() + 3 * i * e1;
      for (std::int64_t j = j0; j < j1; ++j) {
        const std::int64_t y = off[std::size_t(j)] + i;
        if (y < 0 || y >= f) continue;
        const TPixel cur = Load(s + 3 * j);
        if (antialias) {
          const int v = wv[std::size_t(j)];
          const TPixel prev = (i > 0 && y > 0) ? Load(s - 3 * e1 + 3 * j) : bg;
          Store(dst.data() + 3 * (y * e1 + j), Blend(prev, cur, v, 4096 - v));
        } else {
          Store(dst.data() + 3 * (y * e1 + j), cur);
        }
      }
    }
    if (!antialias) continue;
    for (std::int64_t j = j0; j < j1; ++j) {
      const int v = wv[std::size_t(j)];
      const std::int64_t y = off[std::size_t(j)] + h;
      if (v <= 0 || y >= f || y < 0) continue;
      const TPixel prev = (y > 0) ? Load(src.data() + 3 * ((h - 1) * e1 + j)) : bg;
      Store(dst.data() + 3 * (y * e1 + j), Blend(prev, bg, v, 4096 - v));
    }
  }
}

}  // namespace

std::uint8_t ShearBlend(int p, int q, int x, int y) {
  const int v = x * p + y * q + 2048;
  int whole = v >> 12;  // floor, also for negative sums
  const int rest = v & 4095;
  if (rest > 2048 || (rest == 2048 && (whole & 1))) ++whole;
  return std::uint8_t(std::clamp(whole, 0, 255));
}

bool TShearSizes::Allowed() const {
  return DimensionsAllowed(E1, SourceHeight) && DimensionsAllowed(E1, F) && DimensionsAllowed(M, F);
}

TShearSizes ShearSizes(std::int64_t width, std::int64_t height, double degrees) {
  TShearSizes z;
  z.SourceHeight = height;
  const double b = degrees * kPi / 180;
  z.C = std::abs(std::sin(b / 2) / std::cos(b / 2));
  z.D = std::abs(std::sin(b));
  const double w = double(width), h = double(height);
  z.E1 = RoundEven(h * z.C + w + 1);
  z.G = RoundEven(double(z.E1 - width) * z.D);
  z.Hh = RoundEven(double(z.E1) * z.D + h + 1);
  z.K = RoundEven(double(z.Hh - height - z.G) * z.C);
  z.F = z.Hh - 2 * z.G;
  z.M = RoundEven(double(z.F) * z.C + double(z.E1) + 1 - 2 * double(z.K));
  return z;
}

bool ShearRotate(const TBitmap& source, TBitmap& dest, double degrees, bool antialias, TColor background,
                 const TWorkerProgress& progress) {
  const std::int64_t w = source.Width(), h = source.Height();
  const TShearSizes z = ShearSizes(w, h, degrees);
  if (source.PixelFormat() != pxRgb24 || source.Empty() || !z.Allowed())
    return false;
  const bool positive = degrees > 0;
  const TPixel bg{ColorBlue(background), ColorGreen(background), ColorRed(background)};
  const std::int64_t e1 = z.E1, f = z.F, m = z.M;
  TProgressCounter counter{progress, 100.0 / (double(h) + double(e1) + double(f) + 0.5)};

  // Pass 1: horizontal shear of the source into S (e1 x h).
  std::vector<std::uint8_t> s(std::size_t(3 * e1 * h));
  for (std::int64_t r = 0; r < h; ++r) {
    counter.Next();
    const double shift = positive ? z.C * double(r) : z.C * double(h - r);
    const std::int64_t o = RoundEven(shift);
    const int t = int(std::trunc((shift - double(o)) * 4096));
    std::uint8_t* line = s.data() + 3 * r * e1;
    FillPixels(line, e1, bg);
    ShearLine(source.RowStart(std::int32_t(r)), w, line, e1, o, antialias, t, 4096 - t, bg);
  }

  // Pass 2: vertical shear of S into P (e1 x f).
  std::vector<std::uint8_t> p(std::size_t(3 * e1 * f));
  VerticalShear(s, p, z, h, positive, antialias, bg, counter);
  s = {};

  // Pass 3: horizontal shear of P into the result (m x f).
  TBitmap out(std::int32_t(m), std::int32_t(f), pxRgb24);
  for (std::int64_t r = 0; r < f; ++r) {
    counter.Next();
    const double shift = positive ? z.C * double(r) : z.C * double(f - r);
    const std::int64_t e0 = RoundEven(shift);
    const int dw = int(RoundEven((shift - double(e0)) * 4096));
    std::uint8_t* line = out.RowStart(std::int32_t(r));
    FillPixels(line, m, bg);
    ShearLine(p.data() + 3 * r * e1, e1, line, m, e0 - z.K, antialias, dw, 4096 - dw, bg);
  }
  out.Modified = dest.Modified;
  dest = std::move(out);
  return true;
}

}  // namespace pictavo
