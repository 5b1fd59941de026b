#include "printing/gamma.h"

#include <algorithm>
#include <cmath>

namespace pictavo {

bool GammaApplies(double g) { return g > 0 && g != 1 && std::isfinite(g); }

TGammaTable GammaTable(double g) {
  TGammaTable table;
  for (int i = 0; i < 256; ++i) {
    // nearbyint rounds halves to the even neighbour, as the rest of the program does.
    const double v = GammaApplies(g) ? std::nearbyint(255 * std::pow(i / 255.0, 1 / g)) : i;
    table[std::size_t(i)] = std::uint8_t(std::clamp(v, 0.0, 255.0));
  }
  return table;
}

}  // namespace pictavo
