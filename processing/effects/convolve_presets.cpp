/*
 * Holds the named 3 x 3 convolution presets and looks them up by name without regard to case.
 */
#include <algorithm>
#include <cctype>

#include "processing/effects/convolve.h"

namespace pictavo {

const std::vector<TFilterPreset>& FilterPresets() {
  // Built once, on first call. The list order is the dialog's order, and FindFilterPreset returns
  // the first match.
  static const std::vector<TFilterPreset> presets = {
      {"None", {{0, 0, 0, 0, 1, 0, 0, 0, 0}, 0}},
      {"Blur", {{1, 1, 1, 1, 1, 1, 1, 1, 1}, 9}},
      {"Edges", {{1, 1, 1, 1, -8, 1, 1, 1, 1}, 1}},
      {"Emboss", {{-1, 0, 1, -1, 1, 1, -1, 0, 1}, 1}},
      {"High Pass 1", {{0, -1, 0, -1, 5, -1, 0, -1, 0}, 1}},
      {"High Pass 2", {{-1, -1, -1, -1, 9, -1, -1, -1, -1}, 1}},
      {"High Pass 3", {{1, -2, 1, -2, 5, -2, 1, -2, 1}, 1}},
      {"Low Pass 1", {{1, 1, 1, 1, 1, 1, 1, 1, 1}, 10}},
      {"Low Pass 2", {{1, 2, 1, 2, 4, 2, 1, 2, 1}, 16}},
  };
  return presets;
}

const TFilterPreset* FindFilterPreset(const std::string& name) {
  // Characters pass through unsigned char, since std::tolower is undefined for negative values
  // other than EOF.
  auto lower = [](unsigned char c) { return std::tolower(c); };
  for (const TFilterPreset& p : FilterPresets()) {
    const std::string presetName = p.Name;
    // The four-iterator std::equal also requires equal lengths, so a prefix such as "High" does
    // not match.
    if (std::equal(name.begin(), name.end(), presetName.begin(), presetName.end(),
                   [&](char a, char b) { return lower(a) == lower(b); }))
      return &p;
  }
  return nullptr;
}

}  // namespace pictavo
