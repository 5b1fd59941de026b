#include "formats/tiff_ycbcr.h"

#include <algorithm>
#include <cmath>

#include "formats/tiff_tags.h"

namespace pictavo {

namespace {

bool ValidFactor(std::uint32_t f) { return f == 1 || f == 2 || f == 4; }

// A stored code on the scale its reference black and white set, `range` levels apart, in
// whole levels toward zero (as libtiff's RGBA reader has them) and within a bound that
// keeps absurd tag values finite.
double Scaled(int code, double black, double white, double range) {
  const double span = white - black;
  return std::clamp(std::trunc((code - black) * range / (span == 0 ? 1 : span)), -4096.0, 4096.0);
}

// Up to N rationals of a tag, the defaults kept when the tag holds fewer.
template <std::size_t N>
void ReadRationals(const TTiffDirectory& dir, std::uint16_t tag, std::array<double, N>& values) {
  const TTiffEntry* e = dir.Find(tag);
  if (!e || e->Count < N) return;
  for (std::size_t i = 0; i < N; ++i) values[i] = dir.Rational(tag, std::uint32_t(i));
}

// Rounded and clamped to a level; NaN cannot arise from finite tables but gives 0.
std::uint8_t Level(float v) { return v > 0 ? (v < 255 ? std::uint8_t(v + 0.5f) : 255) : 0; }

}  // namespace

std::string ReadTiffYCbCr(const TTiffDirectory& dir, TTiffYCbCr& out) {
  if (dir.Has(tgYCbCrSubsampling)) {
    out.Horizontal = dir.Element(tgYCbCrSubsampling, 0);
    out.Vertical = dir.Element(tgYCbCrSubsampling, 1);
  }
  if (!ValidFactor(out.Horizontal) || !ValidFactor(out.Vertical))
    return "YCbCr subsampling " + std::to_string(out.Horizontal) + "x" + std::to_string(out.Vertical) +
           " is not supported";
  std::array<double, 3> luma{0.299, 0.587, 0.114};
  ReadRationals(dir, tgYCbCrCoefficients, luma);
  for (double l : luma)
    if (!(l >= 0 && l <= 1)) return "YCbCr coefficients must lie between 0 and 1";
  if (luma[1] == 0) return "a YCbCr green coefficient of 0 cannot be converted";
  std::array<double, 6> reference{0, 255, 128, 255, 128, 255};
  ReadRationals(dir, tgReferenceBlackWhite, reference);
  const double red = 2 - 2 * luma[0], blue = 2 - 2 * luma[2];
  for (int code = 0; code < 256; ++code) {
    const double cb = Scaled(code, reference[2], reference[3], 127);
    const double cr = Scaled(code, reference[4], reference[5], 127);
    out.Luma[code] = float(Scaled(code, reference[0], reference[1], 255));
    out.CrRed[code] = float(red * cr);
    out.CbBlue[code] = float(blue * cb);
    out.CrGreen[code] = float(-luma[0] * red * cr / luma[1]);
    out.CbGreen[code] = float(-luma[2] * blue * cb / luma[1]);
  }
  return {};
}

void YCbCrToBgr(const std::uint8_t* src, std::uint8_t* dst, std::int32_t width, std::uint32_t step,
                const TTiffYCbCr& c) {
  for (std::int32_t x = 0; x < width; ++x, src += step, dst += 3) {
    const float y = c.Luma[src[0]];
    const std::uint8_t cb = src[1], cr = src[2];
    dst[0] = Level(y + c.CbBlue[cb]);
    dst[1] = Level(y + c.CrGreen[cr] + c.CbGreen[cb]);
    dst[2] = Level(y + c.CrRed[cr]);
  }
}

TYCbCrUpsampler::TYCbCrUpsampler(const TTiffYCbCr& c, std::int32_t width)
    : horizontal_(c.Horizontal), vertical_(c.Vertical), width_(width), row_(std::size_t(width) * 3) {}

const std::uint8_t* TYCbCrUpsampler::Row(const std::uint8_t* units, std::uint32_t line) {
  const std::uint32_t lumas = horizontal_ * vertical_;
  std::uint8_t* d = row_.data();
  for (std::int32_t x = 0; x < width_; units += lumas + 2) {
    const std::uint8_t* y = units + line * horizontal_;
    for (std::uint32_t k = 0; k < horizontal_ && x < width_; ++k, ++x, d += 3) {
      d[0] = y[k];
      d[1] = units[lumas];
      d[2] = units[lumas + 1];
    }
  }
  return row_.data();
}

}  // namespace pictavo
