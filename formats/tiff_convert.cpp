#include "formats/tiff_convert.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "imageio/raster_ops.h"

namespace pictavo {

namespace {

bool IsFax(std::uint32_t compression) { return compression >= 2 && compression <= 4; }

void Rgb8(const std::uint8_t* s, std::uint8_t* d, std::uint8_t* alpha, std::int32_t w, const TTiffPixelLayout& l) {
  const std::uint32_t n = l.SamplesPerPixel;
  const bool takeAlpha = alpha && TiffLayoutCarriesAlpha(l);
  for (std::int32_t x = 0; x < w; ++x, s += n, d += 3) {
    d[0] = s[2];
    d[1] = s[1];
    d[2] = s[0];
    if (takeAlpha) alpha[x] = s[3];
  }
}

void Rgb16(const std::uint8_t* s, std::uint8_t* d, std::uint8_t* alpha, std::int32_t w, const TTiffPixelLayout& l) {
  const std::uint32_t n = l.SamplesPerPixel;
  const int hi = l.BigEndian ? 0 : 1;
  const bool takeAlpha = alpha && TiffLayoutCarriesAlpha(l);
  for (std::int32_t x = 0; x < w; ++x, s += 2 * n, d += 3) {
    d[0] = s[4 + hi];
    d[1] = s[2 + hi];
    d[2] = s[hi];
    if (takeAlpha) alpha[x] = s[6 + hi];
  }
}

void Rgb555(const std::uint8_t* s, std::uint8_t* d, std::uint8_t*, std::int32_t w, const TTiffPixelLayout&) {
  for (std::int32_t x = 0; x < w; ++x, s += 2, d += 3) {
    const unsigned v = s[0] | (s[1] << 8);
    d[0] = std::uint8_t((v & 31) * 8);
    d[1] = std::uint8_t(((v >> 5) & 31) * 8);
    d[2] = std::uint8_t(((v >> 10) & 31) * 8);
  }
}

void PutPaletteEntry(std::uint8_t* d, unsigned index, const std::vector<TBgrTriple>& palette) {
  const TBgrTriple c = index < palette.size() ? palette[index] : TBgrTriple{};
  d[0] = c.Blue;
  d[1] = c.Green;
  d[2] = c.Red;
}

void Palette1(const std::uint8_t* s, std::uint8_t* d, std::uint8_t* alpha, std::int32_t w, const TTiffPixelLayout& l) {
  const std::vector<TBgrTriple>& pal = *l.Palette;
  if (l.SamplesPerPixel == 2) {
    for (std::int32_t x = 0; x < w; ++x, s += 2, d += 3) {
      PutPaletteEntry(d, s[0], pal);
      if (alpha) alpha[x] = std::uint8_t(255 - s[1]);
    }
  } else if (l.BitsPerSample == 1) {
    for (std::int32_t x = 0; x < w; ++x, d += 3) PutPaletteEntry(d, (s[x >> 3] >> (7 - (x & 7))) & 1, pal);
  } else {
    for (std::int32_t x = 0; x < w; ++x, d += 3) PutPaletteEntry(d, s[x], pal);
  }
}

void Gray8(const std::uint8_t* s, std::uint8_t* d, std::uint8_t*, std::int32_t w, const TTiffPixelLayout& l) {
  const std::uint8_t flip = l.Photometric == 0 ? 255 : 0;
  for (std::int32_t x = 0; x < w; ++x, d += 3) d[0] = d[1] = d[2] = std::uint8_t(s[x] ^ flip);
}

void Gray16(const std::uint8_t* s, std::uint8_t* d, std::uint8_t*, std::int32_t w, const TTiffPixelLayout& l) {
  const int shift = l.TwelveBitGray ? 4 : 8;
  for (std::int32_t x = 0; x < w; ++x, s += 2, d += 3) {
    unsigned v = l.BigEndian ? (s[0] << 8 | s[1]) : (s[0] | s[1] << 8);
    if (l.Photometric == 0) v = 65535 - v;
    d[0] = d[1] = d[2] = std::uint8_t(std::min(255u, v >> shift));
  }
}

void Mono(const std::uint8_t* s, std::uint8_t* d, std::uint8_t*, std::int32_t w, const TTiffPixelLayout& l) {
  // The fax decoders deliver 1 for white; stored rows follow the photometric.
  const bool invert = (l.Photometric == 0) != IsFax(l.Compression);
  const std::size_t bytes = (std::size_t(w) + 7) / 8;
  if (!invert) {
    std::memcpy(d, s, bytes);
    return;
  }
  InvertBytes(s, d, bytes);
}

void Cmyk(const std::uint8_t* s, std::uint8_t* d, std::uint8_t*, std::int32_t w, const TTiffPixelLayout&) {
  for (std::int32_t x = 0; x < w; ++x, s += 4, d += 3) {
    const unsigned k = 255u - s[3];
    d[2] = std::uint8_t((255u - s[0]) * k / 255u);
    d[1] = std::uint8_t((255u - s[1]) * k / 255u);
    d[0] = std::uint8_t((255u - s[2]) * k / 255u);
  }
}

void CieLab(const std::uint8_t* s, std::uint8_t* d, std::uint8_t*, std::int32_t w, const TTiffPixelLayout&) {
  for (std::int32_t x = 0; x < w; ++x, s += 3, d += 3) {
    const TBgrTriple c = CieLabToBgr(s[0], s[1], s[2]);
    d[0] = c.Blue;
    d[1] = c.Green;
    d[2] = c.Red;
  }
}

std::uint8_t LabChannel(double c) {
  if (c <= 0) return 0;
  if (c >= 1) return 255;
  return std::uint8_t(std::min(255.0, std::trunc(std::sqrt(c) * 256)));
}

double Linear(std::uint8_t channel) {
  const double v = channel / 255.0;
  return (v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4)) * 100;
}

double LabF(double t) { return t <= 0.008856 ? 7.787 * t + 16.0 / 116.0 : std::cbrt(t); }

std::uint8_t SignedLabByte(double v) {
  if (v < -128) return 0x80;
  if (v > 127) return 127;
  return std::uint8_t(std::int8_t(std::trunc(v)));
}

}  // namespace

TBgrTriple CieLabToBgr(std::uint8_t l, std::uint8_t a, std::uint8_t b) {
  auto signedValue = [](std::uint8_t v) { return v == 0x80 ? 128 : int(std::int8_t(v)); };
  const double lv = l / 255.0 * 100;
  const double av = (signedValue(a) + 127) / 255.0 * 200 - 100;
  const double bv = (signedValue(b) + 127) / 255.0 * 200 - 100;
  const double fy = (lv + 16) / 116;
  const double fx = fy + av / 500;
  const double fz = fy - bv / 200;
  double X, Y, Z;
  if (lv >= 7.9996) {
    X = fx * fx * fx;
    Y = fy * fy * fy;
    Z = fz * fz * fz;
  } else {
    Y = lv / 903.3;
    X = Y + av / 3893.5;
    Z = Y - bv / 1557.4;
  }
  const double r = 2.69 * X - 1.276 * Y - 0.414 * Z;
  const double g = -1.022 * X + 1.978 * Y + 0.044 * Z;
  const double bl = 0.061 * X - 0.224 * Y + 1.163 * Z;
  return {LabChannel(bl), LabChannel(g), LabChannel(r)};
}

void BgrToCieLab(TBgrTriple c, std::uint8_t lab[3]) {
  const double R = Linear(c.Red), G = Linear(c.Green), B = Linear(c.Blue);
  const double X = 0.4124 * R + 0.3576 * G + 0.1805 * B;
  const double Y = 0.2126 * R + 0.7152 * G + 0.0722 * B;
  const double Z = 0.0193 * R + 0.1192 * G + 0.9505 * B;
  const double L = (116 * LabF(Y) - 16) / 550 * 255;
  lab[0] = L < 0 ? 0 : L > 255 ? 255 : std::uint8_t(std::trunc(L));
  lab[1] = SignedLabByte((LabF(X) - LabF(Y)) * 500 / 200 * 128);
  lab[2] = SignedLabByte((LabF(Y) - LabF(Z)) * 200 / 500 * 128);
}

TPixelFormat TiffPixelFormat(const TTiffPixelLayout& l) {
  return l.BitsPerSample == 1 && l.SamplesPerPixel == 1 && l.Photometric != 3 ? pxMono1 : pxRgb24;
}

TTiffConverter ChooseTiffConverter(const TTiffPixelLayout& l) {
  const std::uint32_t bits = l.BitsPerSample, n = l.SamplesPerPixel;
  switch (l.Photometric) {
    case 0: case 1:
      if (n != 1) return nullptr;
      if (bits == 1) return Mono;
      if (bits == 4 || bits == 8) return Gray8;
      if (bits == 16) return Gray16;
      return nullptr;
    case 2:
      if ((n == 3 || n == 4) && bits == 8) return Rgb8;
      if ((n == 3 || n == 4) && bits == 16) return Rgb16;
      if (n == 1 && bits == 16) return Rgb555;
      return nullptr;
    case 3:
      if (!l.Palette || l.Palette->empty()) return nullptr;
      if (n == 1 && bits >= 1 && bits <= 8) return Palette1;  // 0 bits would give rows of no bytes
      if (n == 2 && bits == 8) return Palette1;
      return nullptr;
    case 5:
      return n == 4 && bits == 8 ? Cmyk : nullptr;
    case 8:
      return n == 3 && bits == 8 ? CieLab : nullptr;
    default:
      return nullptr;
  }
}

}  // namespace pictavo
