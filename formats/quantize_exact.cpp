#include "formats/quantize_exact.h"

#include <algorithm>

#include "formats/quantize.h"

namespace pictavo {

std::optional<TExactQuantizer> TExactQuantizer::Of(const TBitmap& bitmap, int colours) {
  TExactQuantizer q;
  const std::size_t limit = std::size_t(std::max(colours, 1));
  for (std::int32_t y = 0; y < bitmap.Height(); ++y) {
    const std::uint8_t* p = bitmap.RowStart(y);
    // Neighbouring pixels mostly share a colour; the last one found skips the search.
    std::uint32_t last = 0xFFFFFFFFu;
    for (std::int32_t x = 0; x < bitmap.Width(); ++x, p += 3) {
      const std::uint32_t key = Key({p[0], p[1], p[2]});
      if (key == last) continue;
      last = key;
      const auto at = std::lower_bound(q.keys_.begin(), q.keys_.end(), key);
      if (at != q.keys_.end() && *at == key) continue;
      if (q.keys_.size() == limit) return std::nullopt;
      q.keys_.insert(at, key);
    }
  }
  for (std::uint32_t key : q.keys_) q.palette_.push_back(Colour(key));
  return q;
}

void TExactQuantizer::WritePalette(TBgrTriple* palette) const {
  std::copy(palette_.begin(), palette_.end(), palette);
}

int TExactQuantizer::ColorIndex(TBgrTriple colour) const {
  const std::uint32_t key = Key(colour);
  const auto at = std::lower_bound(keys_.begin(), keys_.end(), key);
  if (at != keys_.end() && *at == key) return int(at - keys_.begin());
  return NearestPaletteIndex(palette_.data(), Count(), colour);
}

}  // namespace pictavo
