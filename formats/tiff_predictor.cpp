/*
 * Reverses the TIFF predictors in place on one decompressed row before its samples are converted.
 * Horizontal differencing adds to each sample the one `samples` positions earlier. 8-bit samples
 * are added directly; wider ones are added as whole integers in the file's byte order. The
 * floating-point predictor undoes byte differencing across the row and then regroups the bytes,
 * which are stored by significance, into whole samples.
 */
#include "formats/tiff_predictor.h"

#include <cstring>

namespace pictavo {

namespace {

template <typename T>
void UndoDifferences(std::uint8_t* row, std::int64_t count, std::uint32_t samples, bool bigEndian) {
  constexpr std::size_t n = sizeof(T);
  auto get = [&](std::int64_t i) {
    T v = 0;
    // Assembles a sample from its bytes in file order, so the sum wraps at T's width whatever the
    // host's byte order.
    for (std::size_t b = 0; b < n; ++b) v = T(v | T(row[i * n + (bigEndian ? n - 1 - b : b)]) << (8 * b));
    return v;
  };
  // The first pixel's `samples` values are stored as they are; every later value is a difference.
  for (std::int64_t i = samples; i < count; ++i) {
    const T v = T(get(i) + get(i - samples));
    for (std::size_t b = 0; b < n; ++b) row[i * n + (bigEndian ? n - 1 - b : b)] = std::uint8_t(v >> (8 * b));
  }
}

}  // namespace

bool UndoHorizontalPredictor(std::uint8_t* row, std::int32_t width, std::uint32_t samples,
                             std::uint32_t bitsPerSample, bool bigEndian) {
  const std::int64_t count = std::int64_t(width) * samples;
  switch (bitsPerSample) {
    case 8:
      // With RGB bytes 10 20 30 | 1 2 3, the row becomes 10 20 30 | 11 22 33, and sums wrap modulo
      // 256.
      for (std::int64_t i = samples; i < count; ++i) row[i] = std::uint8_t(row[i] + row[i - samples]);
      return true;
    case 16: UndoDifferences<std::uint16_t>(row, count, samples, bigEndian); return true;
    case 32: UndoDifferences<std::uint32_t>(row, count, samples, bigEndian); return true;
    case 64: UndoDifferences<std::uint64_t>(row, count, samples, bigEndian); return true;
    default: return false;
  }
}

bool UndoFloatPredictor(std::uint8_t* row, std::int32_t width, std::uint32_t samples,
                        std::uint32_t bitsPerSample, bool bigEndian, std::vector<std::uint8_t>& scratch) {
  if (bitsPerSample != 16 && bitsPerSample != 32 && bitsPerSample != 64) return false;
  const std::size_t bytes = bitsPerSample / 8;
  const std::size_t count = std::size_t(width) * samples;
  const std::size_t total = count * bytes;
  // The differences run over bytes, not samples, across the whole byte-planed row, with the
  // pixel's sample count as the stride.
  for (std::size_t i = samples; i < total; ++i) row[i] = std::uint8_t(row[i] + row[i - samples]);
  scratch.assign(row, row + total);
  // Plane b holds byte b of every sample, most significant first.
  for (std::size_t i = 0; i < count; ++i)
    for (std::size_t b = 0; b < bytes; ++b)
      row[i * bytes + (bigEndian ? b : bytes - 1 - b)] = scratch[b * count + i];
  return true;
}

}  // namespace pictavo
