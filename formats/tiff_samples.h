#pragma once
// Stored TIFF samples of any depth and number kind brought to the sizes the converters
// take: 1-bit rows stay packed, unsigned 8- and 16-bit samples stay as they are, signed
// 16-bit samples keep 16 bits with the sign bit flipped, and everything else (depths
// between the byte sizes, signed bytes, floats) becomes one byte a sample.
#include <cstdint>
#include <string>

namespace pictavo {

enum TTiffSampleKind : std::uint32_t { skUnsigned = 1, skSigned = 2, skFloat = 3, skVoid = 4 };

struct TTiffSampleFormat {
  std::uint32_t Bits = 8;
  std::uint32_t Kind = skUnsigned;
  bool BigEndian = false;
  // Palette indices keep their values; other samples are scaled to the byte range.
  bool Indices = false;
};

// Why samples of this format cannot be decoded; empty when they can.
std::string TiffSampleRefusal(const TTiffSampleFormat& f);
// Bits a sample has after NormaliseTiffSamples (1, 8 or 16).
std::uint32_t TiffDecodedBits(const TTiffSampleFormat& f);
// True when the stored rows need NormaliseTiffSamples.
bool TiffSamplesNeedNormalising(const TTiffSampleFormat& f);
// Converts `count` stored samples (a row, packed MSB first for odd depths) into `out`,
// which holds count * TiffDecodedBits / 8 bytes.
void NormaliseTiffSamples(const std::uint8_t* row, std::int64_t count, const TTiffSampleFormat& f, std::uint8_t* out);

}  // namespace pictavo
