#pragma once
// Palettes for palette formats and black-and-white conversions for 1-bit formats.
#include <memory>

#include "imageio/bitmap.h"
#include "imageio/progress.h"
#include "imageio/types.h"

namespace pictavo {

class TColorQuantizer {
 public:
  // Builds a palette of `colours` entries (1 to 256) for a pxRgb24 picture into the
  // caller's `palette`: the picture's own colours when there are no more of them than
  // entries, else box splitting below 128 colours, a self-organising network from 128 on.
  // The own colours and the box split fill one entry per colour or box and leave the
  // rest as they were.
  TColorQuantizer(const TBitmap& bitmap, TBgrTriple* palette, int colours);
  ~TColorQuantizer();
  TColorQuantizer(const TColorQuantizer&) = delete;
  TColorQuantizer& operator=(const TColorQuantizer&) = delete;
  // The palette index for any colour.
  int ColorIndex(TBgrTriple colour) const;
  // The palette index of each pixel of one pxRgb24 row (one index a byte for palettes
  // of up to 256 entries).
  void MapRow(const std::uint8_t* bgr, std::int32_t width, std::uint8_t* indices) const;
  void MapRow(const std::uint8_t* bgr, std::int32_t width, int* indices) const;
  // The palette indices of `count` rows of a pxRgb24 picture from row `first` down, one
  // byte a pixel, each row's `stride` bytes after the one above; the rows are shared out
  // among the threads.
  void MapRows(const TBitmap& bitmap, std::int32_t first, std::int32_t count, std::uint8_t* indices,
               std::int64_t stride) const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// For a pxRgb24 picture of exactly two distinct colours: a pxMono1 copy in `mono` and the
// two colours (first = index 0 = the darker); false otherwise.
bool ReduceToTwoColors(const TBitmap& bitmap, TBitmap& mono, TBgrTriple& first, TBgrTriple& second);
// Ordered dither of a pxRgb24 picture to pxMono1 in place; other formats are left alone.
void DitherToBlackWhite(TBitmap& bitmap, TIOProgress* progress = nullptr);
// `destination` becomes a pxRgb24 copy of a pxMono1 `source`.
void ExpandToRgb24(const TBitmap& source, TBitmap& destination, TIOProgress* progress = nullptr);
// The same with the colours of clear and set bits given (a two-colour palette).
void ExpandToRgb24(const TBitmap& source, TBitmap& destination, TBgrTriple clear, TBgrTriple set,
                   TIOProgress* progress = nullptr);
// Gives a pxMono1 picture read from a file or a clipboard the colours of its two-entry
// palette: (black, white) leaves it as it is, (white, black) inverts it, and any other pair
// makes it a pxRgb24 picture of those colours.
void ApplyTwoColourPalette(TBitmap& bitmap, TBgrTriple clear, TBgrTriple set);
// The entry with the smallest sum of absolute channel differences; the first on ties.
int NearestPaletteIndex(const TBgrTriple* palette, int count, TBgrTriple colour);
// Replaces every pixel of a pxRgb24 picture by its palette colour; the palette goes to
// `palette` when one is given.
void QuantizeInPlace(TBitmap& bitmap, int colours, TBgrTriple* palette = nullptr, TIOProgress* progress = nullptr);

}  // namespace pictavo
