#pragma once
// The colour models behind the HSV and HSL adjustments. HSV works in integers with
// saturation and value scaled to 0..99 (a deliberate loss of precision); HSL works in
// floating point with every component in 0..1.
#include <cstdint>

namespace pictavo {

struct THsv {
  int H = 0;  // degrees 0..359
  int S = 0;  // 0..99
  int V = 0;  // 0..99
};
THsv RgbToHsv(std::uint8_t r, std::uint8_t g, std::uint8_t b);
void HsvToRgb(const THsv& hsv, std::uint8_t& r, std::uint8_t& g, std::uint8_t& b);

struct THsl {
  double H = 0, S = 0, L = 0;
};
THsl RgbToHsl(std::uint8_t r, std::uint8_t g, std::uint8_t b);
void HslToRgb(const THsl& hsl, std::uint8_t& r, std::uint8_t& g, std::uint8_t& b);

}  // namespace pictavo
