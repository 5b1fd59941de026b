#pragma once
// The palette of a picture that has no more distinct colours than the palette holds: the
// colours themselves, so a palette file keeps every one of them exactly.
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "imageio/bitmap.h"

namespace pictavo {

class TExactQuantizer {
 public:
  // The picture's colours when there are at most `colours` of them; none otherwise
  // (the scan stops at the first colour too many). `bitmap` must be pxRgb24.
  static std::optional<TExactQuantizer> Of(const TBitmap& bitmap, int colours);

  int Count() const { return int(keys_.size()); }
  // Writes one entry per colour, in ascending order of their values.
  void WritePalette(TBgrTriple* palette) const;
  // The entry of a colour of the picture; the nearest entry for any other colour.
  int ColorIndex(TBgrTriple colour) const;

 private:
  static std::uint32_t Key(TBgrTriple c) { return std::uint32_t(c.Red) << 16 | std::uint32_t(c.Green) << 8 | c.Blue; }
  static TBgrTriple Colour(std::uint32_t key) {
    return {std::uint8_t(key), std::uint8_t(key >> 8), std::uint8_t(key >> 16)};
  }

  // The slot holding `key`, or the empty one where it would go.
  std::size_t Slot(std::uint32_t key) const;

  // A hash table of the colours, so that neither the scan nor a lookup searches: four
  // times as many slots as colours keeps the probes short.
  static constexpr int kSlotBits = 10;
  static constexpr std::size_t kSlots = std::size_t(1) << kSlotBits;
  std::array<std::uint32_t, kSlots> slotKeys_{};  // key + 1; 0 is an empty slot
  std::array<std::uint8_t, kSlots> slotEntries_{};
  std::vector<std::uint32_t> keys_;  // sorted
  std::vector<TBgrTriple> palette_;  // the same colours, for the nearest-entry search
};

}  // namespace pictavo
