/*
 * Turns one decoded TIFF row into a bitmap row. ChooseTiffConverter inspects a TTiffPixelLayout
 * and returns one of the routines below, which the caller then runs row by row with the same
 * layout. Colour routines write three bytes a pixel, blue first, while Mono copies packed bits for
 * the one-bit format that TiffPixelFormat picks. TAlphaTaker, shared by the 8- and 16-bit
 * templates, pulls out the alpha sample and undoes associated alpha. The CIELAB helpers convert
 * single pixels in both directions, the reverse one for the writer.
 */
#include "formats/tiff_convert.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "formats/rgb_swap.h"
#include "imageio/raster_ops.h"

namespace pictavo {

namespace {

// True for compression values 2, 3 and 4, the range that Mono treats as fax-decoded.
bool IsFax(std::uint32_t compression) { return compression >= 2 && compression <= 4; }

// The high byte of a sample of B bytes, and its whole value.
template <std::size_t B>
std::uint8_t High(const std::uint8_t* p, bool bigEndian) {
  // For 16-bit samples only the high byte survives, so little-endian bytes 0x34 0x12 give 0x12.
  return B == 1 ? p[0] : p[bigEndian ? 0 : 1];
}
template <std::size_t B>
unsigned Whole(const std::uint8_t* p, bool bigEndian) {
  // Gives the full sample value, which Gray and Cmyk need so they can invert or scale before
  // narrowing to a byte.
  return B == 1 ? p[0] : bigEndian ? unsigned(p[0] << 8 | p[1]) : unsigned(p[0] | p[1] << 8);
}

// Writes the alpha of one pixel and undoes premultiplication of its colour samples.
struct TAlphaTaker {
  // Index of the alpha sample inside a pixel, or -1 when there is none or no alpha buffer was
  // given, which makes Take do nothing.
  int Sample = -1;
  // ExtraSamples 1 marks premultiplied colour, which Take divides back out.
  bool Associated = false;
  TAlphaTaker(const TTiffPixelLayout& l, std::uint8_t* alpha)
      : Sample(alpha ? TiffAlphaSample(l) : -1), Associated(l.ExtraSamples == 1) {}
  template <std::size_t B>
  void Take(const std::uint8_t* s, std::uint8_t* d, std::size_t channels, std::uint8_t* alpha, std::int32_t x,
            bool bigEndian) const {
    if (Sample < 0) return;
    const unsigned a = High<B>(s + std::size_t(Sample) * B, bigEndian);
    alpha[x] = std::uint8_t(a);
    if (!Associated) return;
    // Undoes premultiplication with rounding: a = 128 and d = 64 give (16320 + 64) / 128 = 128. A
    // zero alpha gives black, and results above 255 are capped.
    for (std::size_t c = 0; c < channels; ++c)
      d[c] = std::uint8_t(a == 0 ? 0 : std::min(255u, (d[c] * 255u + a / 2) / a));
  }
};

template <std::size_t B>
void Rgb(const std::uint8_t* s, std::uint8_t* d, std::uint8_t* alpha, std::int32_t w, const TTiffPixelLayout& l) {
  const std::size_t step = l.SamplesPerPixel * B;
  const TAlphaTaker taker(l, alpha);
  // Plain 8-bit RGB without alpha takes the bulk swap. Extra samples or alpha need the per-pixel
  // loop and its stride.
  if (B == 1 && step == 3 && taker.Sample < 0) return SwapRedBlue(s, d, std::size_t(w));
  for (std::int32_t x = 0; x < w; ++x, s += step, d += 3) {
    // Samples are stored red, green, blue, and the bitmap wants blue first, so sample 2 goes to
    // byte 0.
    d[0] = High<B>(s + 2 * B, l.BigEndian);
    d[1] = High<B>(s + B, l.BigEndian);
    d[2] = High<B>(s, l.BigEndian);
    taker.Take<B>(s, d, 3, alpha, x, l.BigEndian);
  }
}

void Rgb555(const std::uint8_t* s, std::uint8_t* d, std::uint8_t*, std::int32_t w, const TTiffPixelLayout&) {
  for (std::int32_t x = 0; x < w; ++x, s += 2, d += 3) {
    // Reads the low byte first whatever the layout says. Each 5-bit field is multiplied by 8, so
    // 31 becomes 248.
    const unsigned v = s[0] | (s[1] << 8);
    d[0] = std::uint8_t((v & 31) * 8);
    d[1] = std::uint8_t(((v >> 5) & 31) * 8);
    d[2] = std::uint8_t(((v >> 10) & 31) * 8);
  }
}

void PutPaletteEntry(std::uint8_t* d, unsigned index, const std::vector<TBgrTriple>& palette) {
  // An index beyond the palette gives a default-constructed triple instead of reading past the
  // vector.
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
      // The second sample is inverted into the alpha, so a stored 0 gives alpha 255.
      if (alpha) alpha[x] = std::uint8_t(255 - s[1]);
    }
  } else if (l.BitsPerSample == 1) {
    // Reads the most significant bit first: pixel 10 is in byte 1, shifted right by 7 - 2 = 5.
    for (std::int32_t x = 0; x < w; ++x, d += 3) PutPaletteEntry(d, (s[x >> 3] >> (7 - (x & 7))) & 1, pal);
  } else {
    for (std::int32_t x = 0; x < w; ++x, d += 3) PutPaletteEntry(d, s[x], pal);
  }
}

template <std::size_t B>
void Gray(const std::uint8_t* s, std::uint8_t* d, std::uint8_t* alpha, std::int32_t w, const TTiffPixelLayout& l) {
  const std::size_t step = l.SamplesPerPixel * B;
  const unsigned max = B == 1 ? 255 : 65535;
  // 16-bit values are brought to a byte by a shift of 8, or of 4 when only 12 bits are used, so
  // 4095 >> 4 = 255. The min below caps anything larger.
  const int shift = B == 1 ? 0 : l.TwelveBitGray ? 4 : 8;
  const TAlphaTaker taker(l, alpha);
  for (std::int32_t x = 0; x < w; ++x, s += step, d += 3) {
    unsigned v = Whole<B>(s, l.BigEndian);
    // Photometric 0 stores white as zero, so the value is inverted before scaling.
    if (l.Photometric == 0) v = max - v;
    d[0] = d[1] = d[2] = std::uint8_t(std::min(255u, v >> shift));
    taker.Take<B>(s, d, 1, alpha, x, l.BigEndian);
  }
}

void Mono(const std::uint8_t* s, std::uint8_t* d, std::uint8_t*, std::int32_t w, const TTiffPixelLayout& l) {
  // The fax decoders deliver 1 for white; stored rows follow the photometric.
  const bool invert = (l.Photometric == 0) != IsFax(l.Compression);
  // Rows stay packed, so w = 10 copies 2 bytes.
  const std::size_t bytes = (std::size_t(w) + 7) / 8;
  if (!invert) {
    std::memcpy(d, s, bytes);
    return;
  }
  InvertBytes(s, d, bytes);
}

template <std::size_t B>
void Cmyk(const std::uint8_t* s, std::uint8_t* d, std::uint8_t* alpha, std::int32_t w, const TTiffPixelLayout& l) {
  const std::size_t step = l.SamplesPerPixel * B;
  const TAlphaTaker taker(l, alpha);
  // For 16-bit samples the products reach 65535 * 65535 * 255, which is past 32 bits, hence the
  // 64-bit arithmetic.
  constexpr std::uint64_t max = B == 1 ? 255 : 65535, scale = max * max;
  // Each ink at full precision, rounded once to a byte.
  auto channel = [&](const std::uint8_t* ink, std::uint64_t k) {
    // Each colour is (max - ink) * (max - black) * 255 / max², rounded. No ink and no black give
    // 255, and full black gives 0.
    return std::uint8_t(((max - Whole<B>(ink, l.BigEndian)) * k * 255 + scale / 2) / scale);
  };
  for (std::int32_t x = 0; x < w; ++x, s += step, d += 3) {
    const std::uint64_t k = max - Whole<B>(s + 3 * B, l.BigEndian);
    // Cyan, magenta and yellow become red, green and blue, written in reverse into the blue-first
    // bitmap.
    d[2] = channel(s, k);
    d[1] = channel(s + B, k);
    d[0] = channel(s + 2 * B, k);
    taker.Take<B>(s, d, 3, alpha, x, l.BigEndian);
  }
}

void YCbCr(const std::uint8_t* s, std::uint8_t* d, std::uint8_t*, std::int32_t w, const TTiffPixelLayout& l) {
  YCbCrToBgr(s, d, w, l.SamplesPerPixel, *l.YCbCr);
}

void CieLab(const std::uint8_t* s, std::uint8_t* d, std::uint8_t*, std::int32_t w, const TTiffPixelLayout& l) {
  for (std::int32_t x = 0; x < w; ++x, s += l.SamplesPerPixel, d += 3) {
    const TBgrTriple c = CieLabToBgr(s[0], s[1], s[2]);
    d[0] = c.Blue;
    d[1] = c.Green;
    d[2] = c.Red;
  }
}

// Clamps to 0..1, then truncates the square root times 256, so 0.25 gives 0.5 * 256 = 128.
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

// Clamps to the signed byte range: below -128 gives 0x80 and above 127 gives 127. Anything else is
// truncated toward zero and stored as its two's-complement byte.
std::uint8_t SignedLabByte(double v) {
  if (v < -128) return 0x80;
  if (v > 127) return 127;
  return std::uint8_t(std::int8_t(std::trunc(v)));
}

}  // namespace

TBgrTriple CieLabToBgr(std::uint8_t l, std::uint8_t a, std::uint8_t b) {
  // Reads 0x80 as +128 rather than -128, so after adding 127 the a and b range reaches 255.
  auto signedValue = [](std::uint8_t v) { return v == 0x80 ? 128 : int(std::int8_t(v)); };
  const double lv = l / 255.0 * 100;
  // Maps the a and b bytes linearly onto -100..100: signed -127 gives -100 and 128 gives 100.
  const double av = (signedValue(a) + 127) / 255.0 * 200 - 100;
  const double bv = (signedValue(b) + 127) / 255.0 * 200 - 100;
  const double fy = (lv + 16) / 116;
  const double fx = fy + av / 500;
  const double fz = fy - bv / 200;
  double X, Y, Z;
  // At or above the threshold, L uses the cube of each f value; below it, Y is linear in L.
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
  // L is scaled by 255/550. White (Y = 100) gives 116 * 4.64 - 16 ≈ 522, stored as 242.
  const double L = (116 * LabF(Y) - 16) / 550 * 255;
  lab[0] = L < 0 ? 0 : L > 255 ? 255 : std::uint8_t(std::trunc(L));
  lab[1] = SignedLabByte((LabF(X) - LabF(Y)) * 500 / 200 * 128);
  lab[2] = SignedLabByte((LabF(Y) - LabF(Z)) * 200 / 500 * 128);
}

TPixelFormat TiffPixelFormat(const TTiffPixelLayout& l) {
  // Only a single one-bit sample outside palette mode stays at one bit per pixel. Every other
  // layout, one-bit palettes included, becomes 24-bit.
  return l.BitsPerSample == 1 && l.SamplesPerPixel == 1 && l.Photometric != 3 ? pxMono1 : pxRgb24;
}

std::uint32_t TiffColourSamples(const TTiffPixelLayout& l) {
  switch (l.Photometric) {
    // Palette indices count as one sample. YCbCr and unknown values give 0, which TiffAlphaSample
    // treats as no alpha.
    case 0: case 1: case 3: return 1;
    case 2: case 8: return 3;
    case 5: return 4;
    default: return 0;
  }
}

int TiffAlphaSample(const TTiffPixelLayout& l) {
  const std::uint32_t colour = TiffColourSamples(l);
  const bool alpha = l.ExtraSamples == 1 || l.ExtraSamples == 2;
  // Alpha is the sample just after the colour ones, so RGB with four samples and ExtraSamples 2
  // gives 3. Palette layouts never report one here, because Palette1 reads their transparency
  // sample itself.
  return l.Photometric != 3 && colour > 0 && alpha && l.SamplesPerPixel > colour ? int(colour) : -1;
}

// Converters for 8- and 16-bit samples; nullptr for other sizes.
template <template <std::size_t> class Routine>
TTiffConverter BySampleSize(std::uint32_t bits) {
  // 8 bits picks the one-byte instantiation and 16 bits the two-byte one; other depths get no
  // converter.
  return bits == 8 ? Routine<1>::Convert : bits == 16 ? Routine<2>::Convert : nullptr;
}
template <std::size_t B> struct TRgb { static constexpr TTiffConverter Convert = Rgb<B>; };
template <std::size_t B> struct TGray { static constexpr TTiffConverter Convert = Gray<B>; };
template <std::size_t B> struct TCmyk { static constexpr TTiffConverter Convert = Cmyk<B>; };

TTiffConverter ChooseTiffConverter(const TTiffPixelLayout& l) {
  const std::uint32_t bits = l.BitsPerSample, n = l.SamplesPerPixel;
  // Samples past the ones the photometric needs are shown only through an alpha entry.
  const bool enough = n >= TiffColourSamples(l);
  switch (l.Photometric) {
    case 0: case 1:
      if (n == 1 && bits == 1) return Mono;
      return enough ? BySampleSize<TGray>(bits) : nullptr;
    case 2:
      // A single 16-bit RGB sample is read as a packed 5-5-5 pixel.
      if (n == 1 && bits == 16) return Rgb555;
      return enough ? BySampleSize<TRgb>(bits) : nullptr;
    case 3:
      // A palette layout without a colour table cannot be shown.
      if (!l.Palette || l.Palette->empty()) return nullptr;
      if (n == 1 && bits >= 1 && bits <= 8) return Palette1;  // 0 bits would give rows of no bytes
      if (n == 2 && bits == 8) return Palette1;
      return nullptr;
    case 5:
      return enough ? BySampleSize<TCmyk>(bits) : nullptr;
    case 6:
      // YCbCr needs exactly three 8-bit samples plus its conversion data.
      return n == 3 && bits == 8 && l.YCbCr ? YCbCr : nullptr;
    case 8:
      return enough && bits == 8 ? CieLab : nullptr;
    default:
      return nullptr;
  }
}

}  // namespace pictavo
