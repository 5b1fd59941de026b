/*
 * Brings stored samples to the sizes the converters take. TiffSampleRefusal decides whether a
 * format is decodable; TiffSamplesNeedNormalising and TiffDecodedBits tell callers whether a row
 * is converted and to what width; NormaliseTiffSamples does the work: floats scaled from 0..1,
 * signed samples copied with the sign bit flipped, other unsigned depths unpacked and scaled. The
 * void kind is handled as unsigned throughout.
 */
#include "formats/tiff_samples.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "imageio/float_convert.h"

namespace pictavo {

namespace {

std::uint32_t KindOf(const TTiffSampleFormat& f) { return f.Kind == skVoid ? std::uint32_t(skUnsigned) : f.Kind; }

std::uint64_t StoredValue(const std::uint8_t* p, std::size_t bytes, bool bigEndian) {
  std::uint64_t v = 0;
  // Bytes are gathered least significant first, or reversed for big-endian: bytes 0x12 0x34
  // big-endian give 0x1234.
  for (std::size_t b = 0; b < bytes; ++b) v |= std::uint64_t(p[bigEndian ? bytes - 1 - b : b]) << (8 * b);
  return v;
}

double HalfToDouble(std::uint32_t h) {
  // Five exponent bits and ten mantissa bits: 0x3C00 has exponent 15 and mantissa 0, giving 1024 *
  // 2^(15-25) = 1.0.
  const int exponent = int(h >> 10) & 31;
  const double mantissa = h & 1023;
  const double magnitude = exponent == 0    ? std::ldexp(mantissa, -24)
                           : exponent == 31 ? (mantissa == 0 ? INFINITY : NAN)
                                            : std::ldexp(mantissa + 1024, exponent - 25);
  return (h & 0x8000) ? -magnitude : magnitude;
}

double FloatSample(const std::uint8_t* p, std::uint32_t bits, bool bigEndian) {
  const std::uint64_t v = StoredValue(p, bits / 8, bigEndian);
  if (bits == 16) return HalfToDouble(std::uint32_t(v));
  if (bits == 32) {
    float f;
    const std::uint32_t u = std::uint32_t(v);
    std::memcpy(&f, &u, sizeof f);
    return f;
  }
  // Any depth other than 16 and 32 is read as a 64-bit double.
  double d;
  std::memcpy(&d, &v, sizeof d);
  return d;
}

// Float samples span 0.0 (black) to 1.0 (white); the rest is clamped.
void FloatsToBytes(const std::uint8_t* row, std::int64_t count, const TTiffSampleFormat& f, std::uint8_t* out) {
  const std::size_t bytes = f.Bits / 8;
  for (std::int64_t i = 0; i < count; ++i) {
    // A sample of 1.2 gives 306, clamped to 255; negatives clamp to 0.
    const int v = RoundTo<int>(FloatSample(row + std::size_t(i) * bytes, f.Bits, f.BigEndian) * 255.0);
    out[i] = std::uint8_t(v < 0 ? 0 : v > 255 ? 255 : v);
  }
}

// Odd depths, packed most significant bit first, scaled by the depth's maximum.
void PackedToBytes(const std::uint8_t* row, std::int64_t count, const TTiffSampleFormat& f, std::uint8_t* out) {
  const std::uint32_t bits = f.Bits, max = (1u << bits) - 1;
  std::uint64_t bitPos = 0;
  for (std::int64_t i = 0; i < count; ++i, bitPos += bits) {
    std::uint32_t v = 0;
    for (std::uint32_t taken = 0; taken < bits;) {
      const std::size_t at = std::size_t((bitPos + taken) >> 3);
      const std::uint32_t offset = std::uint32_t((bitPos + taken) & 7);
      // Takes the rest of the sample or the rest of the byte, whichever is shorter: a 12-bit
      // sample at bit 12 takes 4 bits, then 8.
      const std::uint32_t n = std::min(bits - taken, 8 - offset);
      v = v << n | ((row[at] >> (8 - offset - n)) & ((1u << n) - 1));
      taken += n;
    }
    // Scaling rounds: the 4-bit value 7 gives (1785+7)/15 = 119.
    out[i] = std::uint8_t(f.Indices ? v : (v * 255 + max / 2) / max);
  }
}

}  // namespace

std::string TiffSampleRefusal(const TTiffSampleFormat& f) {
  const std::string bits = std::to_string(f.Bits);
  switch (KindOf(f)) {
    case skUnsigned:
      // Unsigned depths from 1 to 16 bits are accepted.
      if (f.Bits < 1 || f.Bits > 16) return bits + "-bit integer samples are not supported";
      if (f.Indices && f.Bits > 8) return "palette images with more than 8 bits a pixel are not supported";
      return {};
    case skSigned:
      if (f.Bits != 8 && f.Bits != 16) return "signed integer samples of " + bits + " bits are not supported";
      break;
    case skFloat:
      if (f.Bits != 16 && f.Bits != 32 && f.Bits != 64)
        return "floating-point samples of " + bits + " bits are not supported";
      break;
    default:
      return "sample format " + std::to_string(f.Kind) + " is not supported";
  }
  // Only signed and float formats get here.
  if (f.Indices) return "palette images need unsigned integer samples";
  return {};
}

std::uint32_t TiffDecodedBits(const TTiffSampleFormat& f) {
  // 1-bit rows stay packed and 16-bit integers keep 16 bits; everything else decodes to 8.
  if (KindOf(f) == skUnsigned && (f.Bits == 1 || f.Bits == 16)) return f.Bits;
  if (KindOf(f) == skSigned && f.Bits == 16) return 16;
  return 8;
}

bool TiffSamplesNeedNormalising(const TTiffSampleFormat& f) {
  // Only unsigned 1-, 8- and 16-bit samples pass through unchanged.
  return !(KindOf(f) == skUnsigned && (f.Bits == 1 || f.Bits == 8 || f.Bits == 16));
}

void NormaliseTiffSamples(const std::uint8_t* row, std::int64_t count, const TTiffSampleFormat& f, std::uint8_t* out) {
  if (KindOf(f) == skFloat) return FloatsToBytes(row, count, f, out);
  if (KindOf(f) == skSigned) {
    // Flipping the sign bit puts the signed values in order onto the unsigned range.
    const std::int64_t bytes = count * (f.Bits / 8);
    for (std::int64_t i = 0; i < bytes; ++i) out[i] = row[i];
    // High is the offset of the most significant byte in a sample: 1 for little-endian 16-bit,
    // else 0. Flipping maps -128 (0x80) to 0x00 and 127 (0x7F) to 0xFF.
    const std::int64_t step = f.Bits / 8, high = f.Bits == 16 && !f.BigEndian ? 1 : 0;
    for (std::int64_t i = high; i < bytes; i += step) out[i] ^= 0x80;
    return;
  }
  PackedToBytes(row, count, f, out);
}

}  // namespace pictavo
