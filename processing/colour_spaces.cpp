/*
 * Converts between 8-bit RGB and the two colour models. HSV goes through 0..99 lookup tables and
 * integer arithmetic; HSL goes through doubles. Both write back through clamped conversions, so
 * out-of-range intermediates stay within a byte.
 */
#include "processing/colour_spaces.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace pictavo {

namespace {

// Round(channel / 255 * 99) and Round(x / 99 * 255); neither ever meets a half.
const std::array<int, 256> kTo99 = [] {
  std::array<int, 256> t{};
  // For example, 128 maps to round(49.69) = 50, and 50 maps back to round(128.79) = 129, so an HSV
  // round trip can move a channel.
  for (int v = 0; v < 256; ++v) t[std::size_t(v)] = int(std::nearbyint(v / 255.0 * 99));
  return t;
}();
const std::array<std::uint8_t, 100> kFrom99 = [] {
  std::array<std::uint8_t, 100> t{};
  for (int v = 0; v < 100; ++v) t[std::size_t(v)] = std::uint8_t(std::nearbyint(v / 99.0 * 255));
  return t;
}();

std::uint8_t FromUnit(double x) { return std::uint8_t(std::clamp(std::trunc(x * 255), 0.0, 255.0)); }

double HueChannel(double m1, double m2, double x) {
  // Wraps the shifted hue once into 0..1, then evaluates the piecewise-linear channel curve for
  // that position.
  if (x < 0) x += 1;
  if (x > 1) x -= 1;
  if (6 * x < 1) return m1 + (m2 - m1) * 6 * x;
  if (2 * x < 1) return m2;
  if (3 * x < 2) return m1 + (m2 - m1) * (2.0 / 3.0 - x) * 6;
  return m1;
}

}  // namespace

THsv RgbToHsv(std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
  const int r = kTo99[red], g = kTo99[green], b = kTo99[blue];
  const int max = std::max({r, g, b}), min = std::min({r, g, b});
  THsv hsv;
  hsv.V = max;
  // Saturation on the 0..99 scale, truncated: max 99 and min 50 give 49.
  hsv.S = max == 0 ? 0 : (max - min) * 99 / max;
  if (hsv.S == 0) return hsv;
  const int d = max - min;
  if (r == max)
    hsv.H = (g - b) * 60 / d;
  else if (g == max)
    hsv.H = (b - r) * 60 / d + 120;
  else
    hsv.H = (r - g) * 60 / d + 240;
  // Integer division truncates toward zero. A negative hue from the red branch, such as -30,
  // becomes 330.
  if (hsv.H < 0) hsv.H += 360;
  return hsv;
}

void HsvToRgb(const THsv& hsv, std::uint8_t& red, std::uint8_t& green, std::uint8_t& blue) {
  const int v = hsv.V, s = hsv.S;
  int r = v, g = v, b = v;
  if (s != 0) {
    // i is the 60-degree sector and f the degrees into it. 5940 = 60 * 99 divides out both the
    // fraction f / 60 and the saturation scale s / 99.
    const int i = hsv.H / 60, f = hsv.H % 60;
    const int p = v - s * v / 99;
    const int q = v - f * s * v / 5940;
    const int t = v - s * v * (60 - f) / 5940;
    switch (i) {
      case 0: r = v; g = t; b = p; break;
      case 1: r = q; g = v; b = p; break;
      case 2: r = p; g = v; b = t; break;
      case 3: r = p; g = q; b = v; break;
      case 4: r = t; g = p; b = v; break;
      default: r = v; g = p; b = q; break;
    }
  }
  // The clamp keeps each component a valid index into the 100-entry table.
  red = kFrom99[std::size_t(std::clamp(r, 0, 99))];
  green = kFrom99[std::size_t(std::clamp(g, 0, 99))];
  blue = kFrom99[std::size_t(std::clamp(b, 0, 99))];
}

THsl RgbToHsl(std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
  const double r = red / 255.0, g = green / 255.0, b = blue / 255.0;
  const double max = std::max({r, g, b}), min = std::min({r, g, b});
  THsl hsl;
  hsl.L = (max + min) / 2;
  if (max == min) return hsl;
  const double d = max - min;
  // The saturation formula depends on whether lightness is at least one half.
  hsl.S = hsl.L >= 0.5 ? d / (2 - max - min) : d / (max + min);
  if (r == max)
    hsl.H = (g - b) / d;
  else if (g == max)
    hsl.H = (b - r) / d + 2;
  else
    hsl.H = (r - g) / d + 4;
  hsl.H /= 6;
  if (hsl.H < 0) hsl.H += 1;
  return hsl;
}

void HslToRgb(const THsl& hsl, std::uint8_t& red, std::uint8_t& green, std::uint8_t& blue) {
  const double l = hsl.L, s = hsl.S, h = hsl.H;
  if (s == 0) {
    red = green = blue = FromUnit(l);
    return;
  }
  // m1 and m2 are the lowest and highest channel values for this lightness and saturation.
  const double m2 = l <= 0.5 ? l * (1 + s) : l + s - l * s;
  const double m1 = 2 * l - m2;
  // Red and blue sample the hue a third of a turn on either side of green.
  red = FromUnit(HueChannel(m1, m2, h + 1.0 / 3.0));
  green = FromUnit(HueChannel(m1, m2, h));
  blue = FromUnit(HueChannel(m1, m2, h - 1.0 / 3.0));
}

}  // namespace pictavo
