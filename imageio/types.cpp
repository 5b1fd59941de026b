/*
 * Overflow-checked arithmetic on non-negative sizes, and the raster size test; negative operands
 * and 64-bit overflow both give nullopt.
 */
#include "imageio/types.h"

#include <limits>

namespace pictavo {

std::optional<std::int64_t> CheckedMul(std::int64_t a, std::int64_t b) {
  if (a < 0 || b < 0) return std::nullopt;
  std::int64_t r;
  if (__builtin_mul_overflow(a, b, &r)) return std::nullopt;
  return r;
}

std::optional<std::int64_t> CheckedAdd(std::int64_t a, std::int64_t b) {
  if (a < 0 || b < 0) return std::nullopt;
  std::int64_t r;
  if (__builtin_add_overflow(a, b, &r)) return std::nullopt;
  return r;
}

bool DimensionsAllowed(std::int64_t width, std::int64_t height) {
  if (width < 1 || height < 1) return false;
  if (width > kMaxImageDimension || height > kMaxImageDimension) return false;
  // Each side is at most 2^24 here, so the product stays under 2^48 and cannot overflow.
  return width * height <= kMaxImagePixels;
}

}  // namespace pictavo
