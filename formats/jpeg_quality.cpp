/*
 * Estimates a JPEG quality setting from a luminance quantization table. It scales the standard
 * table for each quality from 1 to 100 and keeps the quality whose 64 entries have the smallest
 * summed absolute difference. The given table must be in the same natural order.
 */
#include "formats/jpeg_quality.h"

#include <algorithm>
#include <cstdlib>

namespace pictavo {

namespace {

// The luminance table of the JPEG standard (Annex K), in natural order.
constexpr int kStandardLuminance[64] = {
    16, 11, 10, 16, 24,  40,  51,  61,  12, 12, 14, 19, 26,  58,  60,  55,
    14, 13, 16, 24, 40,  57,  69,  56,  14, 17, 22, 29, 51,  87,  80,  62,
    18, 22, 37, 56, 68,  109, 103, 77,  24, 35, 55, 64, 81,  104, 113, 92,
    49, 64, 78, 87, 103, 121, 120, 101, 72, 92, 95, 98, 112, 100, 103, 99,
};

int ScaledEntry(int base, int quality) {
  // For example, quality 75 gives scale 50, so base 16 becomes (800 + 50) / 100 = 8. Quality 25
  // gives scale 200, so base 16 becomes 32.
  const int scale = quality < 50 ? 5000 / quality : 200 - quality * 2;
  return std::clamp((base * scale + 50) / 100, 1, 255);
}

}  // namespace

int EstimateJpegQuality(const std::uint16_t* table) {
  int best = 50;
  long bestDistance = -1;
  for (int quality = 1; quality <= 100; ++quality) {
    long distance = 0;
    for (int i = 0; i < 64; ++i) distance += std::labs(long(table[i]) - ScaledEntry(kStandardLuminance[i], quality));
    // Strict less-than keeps the lowest quality among ties.
    if (bestDistance < 0 || distance < bestDistance) {
      bestDistance = distance;
      best = quality;
    }
  }
  return best;
}

}  // namespace pictavo
