/*
 * Gives a picture with few enough distinct colours a palette of exactly those colours. Of collects
 * the colours in an open-addressed hash table and gives up once one more than the limit appears.
 * The sorted keys then become palette entries, and each colour's slot records its index.
 * ColorIndex finds a colour's slot and falls back to the nearest palette entry for colours the
 * picture lacks.
 */
#include "formats/quantize_exact.h"

#include <algorithm>

#include "formats/quantize.h"

namespace pictavo {

std::optional<TExactQuantizer> TExactQuantizer::Of(const TBitmap& bitmap, int colours) {
  TExactQuantizer q;
  // Palettes hold at most 256 entries; the table has room for that many colours.
  const std::size_t limit = std::size_t(std::clamp(colours, 1, 256));
  for (std::int32_t y = 0; y < bitmap.Height(); ++y) {
    const std::uint8_t* p = bitmap.RowStart(y);
    // Neighbouring pixels mostly share a colour; the last one found skips the search.
    std::uint32_t last = 0xFFFFFFFFu;
    for (std::int32_t x = 0; x < bitmap.Width(); ++x, p += 3) {
      const std::uint32_t key = Key({p[0], p[1], p[2]});
      if (key == last) continue;
      last = key;
      const std::size_t slot = q.Slot(key);
      // Slots store key + 1 so that 0 can mark an empty slot while a key of 0 still fits.
      if (q.slotKeys_[slot] != 0) continue;
      // Only a new colour beyond the limit fails, so a picture with exactly `colours` colours
      // succeeds.
      if (q.keys_.size() == limit) return std::nullopt;
      q.slotKeys_[slot] = key + 1;
      q.keys_.push_back(key);
    }
  }
  // Sorting makes the palette order independent of where colours first appear in the picture.
  std::sort(q.keys_.begin(), q.keys_.end());
  for (std::size_t i = 0; i < q.keys_.size(); ++i) {
    q.slotEntries_[q.Slot(q.keys_[i])] = std::uint8_t(i);
    q.palette_.push_back(Colour(q.keys_[i]));
  }
  return q;
}

std::size_t TExactQuantizer::Slot(std::uint32_t key) const {
  // The hash keeps the top kSlotBits bits of the 32-bit product. Probing moves to the next slot,
  // wrapping at the end, until it finds an empty slot or this key.
  std::size_t slot = (key * 2654435761u) >> (32 - kSlotBits);
  while (slotKeys_[slot] != 0 && slotKeys_[slot] != key + 1) slot = (slot + 1) % kSlots;
  return slot;
}

void TExactQuantizer::WritePalette(TBgrTriple* palette) const {
  std::copy(palette_.begin(), palette_.end(), palette);
}

int TExactQuantizer::ColorIndex(TBgrTriple colour) const {
  const std::size_t slot = Slot(Key(colour));
  // A filled slot means the colour is one of the picture's own.
  if (slotKeys_[slot] != 0) return slotEntries_[slot];
  return NearestPaletteIndex(palette_.data(), Count(), colour);
}

}  // namespace pictavo
