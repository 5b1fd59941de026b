#pragma once
// Small value types and limits shared by every part of the image core.
#include <cstddef>
#include <cstdint>
#include <optional>

namespace pictavo {

// A platform colour value: red in the low byte, green in the middle byte, blue in the third.
using TColor = std::uint32_t;

constexpr TColor RgbColor(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  return TColor(r) | (TColor(g) << 8) | (TColor(b) << 16);
}
constexpr std::uint8_t ColorRed(TColor c) { return std::uint8_t(c); }
constexpr std::uint8_t ColorGreen(TColor c) { return std::uint8_t(c >> 8); }
constexpr std::uint8_t ColorBlue(TColor c) { return std::uint8_t(c >> 16); }

constexpr TColor clBlack = RgbColor(0, 0, 0);
constexpr TColor clWhite = RgbColor(255, 255, 255);

struct TBgrTriple {
  std::uint8_t Blue = 0;
  std::uint8_t Green = 0;
  std::uint8_t Red = 0;

  static constexpr TBgrTriple FromColor(TColor c) { return {ColorBlue(c), ColorGreen(c), ColorRed(c)}; }
  constexpr TColor ToColor() const { return RgbColor(Red, Green, Blue); }
  friend constexpr bool operator==(const TBgrTriple&, const TBgrTriple&) = default;
};
static_assert(sizeof(TBgrTriple) == 3);

// The gray level of a colour wherever one is needed.
constexpr std::uint8_t GrayValue(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  return std::uint8_t((21 * r + 71 * g + 7 * b) / 100);
}

// Limits on rasters built from file fields or caller arguments. A raster past them is
// refused before anything is allocated.
constexpr std::int64_t kMaxImagePixels = std::int64_t(1) << 28;
constexpr std::int32_t kMaxImageDimension = 1 << 24;

// Product of sizes from a file, or nothing when it overflows 63 bits or a factor is negative.
std::optional<std::int64_t> CheckedMul(std::int64_t a, std::int64_t b);
std::optional<std::int64_t> CheckedAdd(std::int64_t a, std::int64_t b);

// Bytes of one raster row of `width` pixels at `bitsPerPixel`, padded to 4 bytes.
constexpr std::int64_t PaddedRowBytes(std::int64_t width, int bitsPerPixel) {
  return ((width * bitsPerPixel + 31) / 32) * 4;
}

// Whether a width and height are acceptable for a raster (both at least 1, within the limits).
bool DimensionsAllowed(std::int64_t width, std::int64_t height);

}  // namespace pictavo
