#pragma once
// Rows that flow from a reader through operations to a writer without the whole raster.
// A conversion whose operations need no more than a band of neighbouring rows never
// allocates the picture: each byte is touched once or twice instead of three times, and
// memory stays flat however large the picture is. The whole-raster path stays the
// reference: a streamed conversion writes exactly the bytes a load, the same operations
// and a save would have written, and where it cannot promise that, it is not offered.
#include <cstdint>
#include <memory>

#include "imageio/bitmap.h"

namespace pictavo {

// How a source's rows are laid out. pxRgb24 rows hold three bytes a pixel, B,G,R as in
// TBitmap, or R,G,B when RgbOrder is set: a reader whose file holds R,G,B hands its rows
// on untouched, a stage that treats the channels alike passes the order on, and a writer
// that needs the other order swaps (SwapRedBlue). pxMono1 rows are TBitmap's (MSB first,
// a set bit white); RgbOrder is false for them.
struct TRowLayout {
  std::int32_t Width = 0;
  std::int32_t Height = 0;
  TPixelFormat Format = pxRgb24;
  bool RgbOrder = false;

  // The bytes of one row without padding.
  std::int64_t RowBytes() const { return (std::int64_t(Width) * BitsPerPixel(Format) + 7) / 8; }
};

// Count rows from First, Stride bytes apart (|Stride| >= the layout's RowBytes; negative
// where a bottom-up file's rows are handed out where they lie, so a band is one block
// only when Stride equals RowBytes). The bytes stay valid and unchanged until the next
// call to the source's Rows or its destruction.
struct TRowBand {
  const std::uint8_t* First = nullptr;
  std::int64_t Stride = 0;
  std::int32_t Count = 0;

  const std::uint8_t* Row(std::int32_t i) const { return First + std::int64_t(i) * Stride; }
};

class TRowSource {
 public:
  explicit TRowSource(const TRowLayout& layout) : layout_(layout) {}
  virtual ~TRowSource() = default;
  TRowSource(const TRowSource&) = delete;
  TRowSource& operator=(const TRowSource&) = delete;

  const TRowLayout& Layout() const { return layout_; }

  // Rows [y, y + count), exactly count of them (1 <= count, y + count <= Height). A
  // source that is not RandomAccess is read top-down in consecutive bands: the first call
  // asks for y = 0 and each following one for the row after the previous band. Damaged
  // data is reported through the progress link the source was opened with (Fail) and
  // the band then holds black rows, so a caller checks the abort flag once it is done.
  virtual TRowBand Rows(std::int32_t y, std::int32_t count) = 0;

  // Whether Rows accepts any y (a file mapped in memory, a raster), so a writer that
  // stores its rows bottom-up can stream from it.
  virtual bool RandomAccess() const { return false; }
  // The band height the source produces cheaply (a JPEG's MCU rows, a TIFF strip);
  // asking in multiples of it avoids copies.
  virtual std::int32_t PreferredRows() const { return 1; }
  // Whether the bytes after each row up to a multiple of four bytes belong to the picture
  // (a raster's row padding, a bitmap file's), so that a writer of padded rows passes them
  // on as a save of the whole raster would; otherwise they are written as zeros. Such a
  // source's rows lie at least that far apart.
  virtual bool KeepsRowPadding() const { return false; }

 protected:
  TRowLayout layout_;
};

// A whole raster seen as a row source: no copy, random access. The whole-raster save
// goes through the same writer code as a streamed one by way of this.
class TBitmapRows final : public TRowSource {
 public:
  explicit TBitmapRows(const TBitmap& bitmap)
      : TRowSource({bitmap.Width(), bitmap.Height(), bitmap.PixelFormat(), false}), bitmap_(bitmap) {}
  TRowBand Rows(std::int32_t y, std::int32_t count) override {
    return {bitmap_.RowStart(y), bitmap_.RowBytes(), count};
  }
  bool RandomAccess() const override { return true; }
  std::int32_t PreferredRows() const override { return bitmap_.Height(); }
  bool KeepsRowPadding() const override { return true; }

 private:
  const TBitmap& bitmap_;
};

}  // namespace pictavo
