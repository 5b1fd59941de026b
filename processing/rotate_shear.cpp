// Free rotation by three shears (horizontal, vertical, horizontal), computed line by line
// of the result without whole-image intermediates. Only the per-line offsets and weights come from floating point; pixels are
// blended with 12-bit integer weights.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "imageio/parallel.h"
#include "processing/geometry.h"

namespace pictavo {

namespace {

constexpr double kPi = 3.14159265358979323846;

inline std::int64_t RoundEven(double v) { return std::int64_t(std::nearbyint(v)); }

struct TPixel {
  std::uint8_t b, g, r;
};

[[gnu::always_inline]] inline TPixel Blend(TPixel p, TPixel q, int x, int y) {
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
  if (k1 > k0) {
    Store(dst + 3 * (x0 + k0), Blend(bg, Load(src + 3 * k0), wPrev, wCur));
    // Byte by byte, each with the same byte of the pixel before: one plain loop.
    const std::uint8_t* s = src + 3 * k0;
    std::uint8_t* d = dst + 3 * (x0 + k0);
    for (std::int64_t b = 3; b < 3 * (k1 - k0); ++b) d[b] = ShearBlend(s[b - 3], s[b], wPrev, wCur);
  }
  const TPixel last = k1 > k0 ? Load(src + 3 * (k1 - 1)) : bg;
  if (wPrev > 0 && x0 + n < len && x0 + n >= 0) Store(dst + 3 * (x0 + n), Blend(last, bg, wPrev, wCur));
}

// The first two shears, computed on demand for one line of the second shear's result:
// pixel j of line y is column j of the first shear's result moved down by Off[j] (with
// antialiasing blended with the pixel above it), and each pixel of the first shear's
// result is a blend of two neighbouring source pixels. Nothing is kept of either
// intermediate image but the line being built and the one before it.
class TFirstShears {
 public:
  TFirstShears(const TBitmap& source, const TShearSizes& z, bool positive, bool antialias, TPixel bg)
      : src_(source), e1_(z.E1), w_(source.Width()), h_(source.Height()), antialias_(antialias), bg_(bg),
        shift_(std::size_t(h_)), weight_(std::size_t(h_)), off_(std::size_t(e1_)), wv_(std::size_t(e1_)) {
    for (std::int64_t r = 0; r < h_; ++r) {
      const double shift = positive ? z.C * double(r) : z.C * double(h_ - r);
      shift_[std::size_t(r)] = RoundEven(shift);
      weight_[std::size_t(r)] = int(std::trunc((shift - double(shift_[std::size_t(r)])) * 4096));
    }
    for (std::int64_t j = 0; j < e1_; ++j) {
      const double s = positive ? z.D * double(e1_ - j) : z.D * double(j);
      const std::int64_t u = RoundEven(s);
      wv_[std::size_t(j)] = int(RoundEven((s - double(u)) * 4096));
      off_[std::size_t(j)] = u - z.G;
    }
  }

  // first[j] := pixel (r - Off[j], j) of the first shear's result, for every column j.
  void FirstShearLine(std::int64_t r, TPixel* first) const {
    for (std::int64_t j = 0; j < e1_; ++j) {
      const std::int64_t i = r - off_[std::size_t(j)];
      first[j] = i >= 0 && i < h_ ? FirstShear(i, j) : bg_;
    }
  }

  // Line y of the second shear's result, from `cur` (FirstShearLine(y)) and `prev`
  // (FirstShearLine(y - 1)).
  void SecondShearLine(std::int64_t y, const TPixel* prev, const TPixel* cur, std::uint8_t* out) const {
    for (std::int64_t j = 0; j < e1_; ++j) {
      const std::int64_t i = y - off_[std::size_t(j)];
      const int v = wv_[std::size_t(j)];
      TPixel p = bg_;
      if (i >= 0 && i < h_) {
        p = !antialias_ ? cur[j] : Blend(i > 0 && y > 0 ? prev[j] : bg_, cur[j], v, 4096 - v);
      } else if (antialias_ && i == h_ && v > 0) {
        p = Blend(y > 0 ? prev[j] : bg_, bg_, v, 4096 - v);  // the column's last pixel fading out
      }
      Store(out + 3 * j, p);
    }
  }

 private:
  // Pixel j of line i of the first shear: source row i moved right by its shift.
  [[gnu::always_inline]] TPixel FirstShear(std::int64_t i, std::int64_t j) const {
    const std::int64_t k = j - shift_[std::size_t(i)];
    const std::uint8_t* row = src_.RowStart(std::int32_t(i));
    if (!antialias_) return k >= 0 && k < w_ ? Load(row + 3 * k) : bg_;
    const int t = weight_[std::size_t(i)];
    if (k >= 0 && k < w_) return Blend(k > 0 ? Load(row + 3 * (k - 1)) : bg_, Load(row + 3 * k), t, 4096 - t);
    if (k == w_ && t > 0) return Blend(Load(row + 3 * (w_ - 1)), bg_, t, 4096 - t);
    return bg_;
  }

  const TBitmap& src_;
  std::int64_t e1_, w_, h_;
  bool antialias_;
  TPixel bg_;
  std::vector<std::int64_t> shift_;  // per source row
  std::vector<int> weight_;
  std::vector<std::int64_t> off_;  // per column
  std::vector<int> wv_;
};

}  // namespace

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
  const TFirstShears shears(source, z, positive, antialias, bg);

  // The third shear moves each line of the second shear's result into the output. Lines
  // are independent once the line above is known, so threads take bands of lines and
  // start each band by building the line above it.
  TBitmap out(std::int32_t(m), std::int32_t(f), pxRgb24);
  ParallelRows(
      0, f,
      [&](std::int64_t first, std::int64_t last, auto done) {
        const std::size_t n = std::size_t(e1);
        std::vector<TPixel> prev(n), cur(n);
        std::vector<std::uint8_t> line(3 * n);
        shears.FirstShearLine(first - 1, prev.data());
        for (std::int64_t r = first; r < last; ++r) {
          shears.FirstShearLine(r, cur.data());
          shears.SecondShearLine(r, prev.data(), cur.data(), line.data());
          std::swap(prev, cur);
          const double shift = positive ? z.C * double(r) : z.C * double(f - r);
          const std::int64_t e0 = RoundEven(shift);
          const int dw = int(RoundEven((shift - double(e0)) * 4096));
          std::uint8_t* row = out.RowStart(std::int32_t(r));
          FillPixels(row, m, bg);
          ShearLine(line.data(), e1, row, m, e0 - z.K, antialias, dw, 4096 - dw, bg);
          done(r);
        }
      },
      [&](std::int64_t r) { progress.Report(int(double(r + 1) * 100 / (double(f) + 0.5))); },
      std::max<std::int64_t>(8, MinRowsPerThread(m)));
  out.Modified = dest.Modified;
  dest = std::move(out);
  return true;
}

}  // namespace pictavo
