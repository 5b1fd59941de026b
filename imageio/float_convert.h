#pragma once
// The one way a floating-point value becomes an integer. A plain cast of a double that
// lies outside the target type is undefined, and such doubles arrive from files (an EXIF
// resolution of four billion dots per inch) and from arithmetic on them, so every
// conversion clamps to the target's range; NaN has no sensible order and gives the
// caller's fallback.
#include <cmath>
#include <concepts>
#include <limits>

namespace pictavo {

// Truncates toward zero, clamped to T's range; NaN gives `fallback`.
template <std::integral T>
inline T TruncTo(double v, T fallback = T(0)) {
  if (std::isnan(v)) return fallback;
  // Both bounds are exact doubles for every integer type up to 64 bits: the minimum is a
  // power of two (or 0), and max + 1 is the next power of two.
  constexpr double lo = double(std::numeric_limits<T>::min());
  constexpr double hiExclusive = (double(std::numeric_limits<T>::max() / 2 + 1)) * 2.0;
  if (v <= lo) return std::numeric_limits<T>::min();
  if (v >= hiExclusive) return std::numeric_limits<T>::max();
  return T(v);
}

// Rounds to the nearest integer, halves to the even neighbour, clamped to T's range; NaN
// gives `fallback`.
template <std::integral T>
inline T RoundTo(double v, T fallback = T(0)) {
  return TruncTo<T>(std::nearbyint(v), fallback);
}

}  // namespace pictavo
