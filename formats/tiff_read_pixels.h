#pragma once
// Decoding the strips or tiles of one TIFF image into a bitmap that already has the
// image's size.
#include <memory>
#include <vector>

#include "formats/tiff_dir.h"
#include "formats/tiff_convert.h"
#include "formats/tiff_tags.h"
#include "imageio/bitmap.h"
#include "imageio/mask.h"
#include "imageio/params.h"
#include "imageio/progress.h"

namespace pictavo {

struct TTiffPixelJob {
  TStream& Stream;
  const TTiffDirectory& Dir;
  const TTiffInfo& Info;
  const std::vector<TBgrTriple>& Palette;
  TTiffLzwDecoder Lzw;
  const std::vector<std::uint8_t>& JpegTables;
  TBitmap& Bitmap;
  TImageMask* Mask;
  TIOProgress& Progress;
};

struct TTiffChunkArrays {
  std::vector<std::uint64_t> Offsets, Counts;
};
class TTiffChunkRows;

// The rows of a stripped image from the top, strip after strip: decompressed, planes
// interleaved, ready for the layout's converter.
class TTiffStripWalker {
 public:
  TTiffStripWalker(const TTiffPixelJob& job, const TTiffPixelLayout& layout);
  ~TTiffStripWalker();
  TTiffStripWalker(const TTiffStripWalker&) = delete;
  TTiffStripWalker& operator=(const TTiffStripWalker&) = delete;

  // Reads the strip tables; false with the link failed.
  bool Start();
  // Each of the calls below fails for good once one of them failed.
  // The next row, or nullptr with the link failed; valid until the next call.
  const std::uint8_t* Next();
  // The next `count` rows as stored, one after another where the strip holds them, when
  // they need no decoding and lie within one strip; else nullptr and nothing is taken.
  // Valid until the next strip is opened.
  const std::uint8_t* NextInPlace(std::int32_t count);
  // Goes to row y, opening its strip; false with the link failed. Cheap where the strips
  // are uncompressed, else the rows before y in its strip are decoded.
  bool Seek(std::int32_t y);
  std::uint32_t RowsPerStrip() const { return rowsPerStrip_; }

 private:
  bool OpenNextStrip();
  bool Broken();

  const TTiffPixelJob& job_;
  const TTiffPixelLayout& layout_;
  TTiffChunkArrays arrays_;
  std::unique_ptr<TTiffChunkRows> rows_;
  std::uint32_t rowsPerStrip_ = 1;
  std::size_t perPlane_ = 0, strip_ = 0;
  std::int32_t y_ = 0, stripEnd_ = 0;
  bool broken_ = false;
};

// The pixel format the image decodes into, checked against what can be shown: false,
// with the progress link failed, when the layout cannot be decoded.
bool PrepareTiffPixels(const TTiffPixelJob& job, TPixelFormat& format);
void ReadTiffPixels(const TTiffPixelJob& job);

// What a job that passed PrepareTiffPixels decodes with: the layout (its YCbCr conversion
// held here) and the converter into bitmap rows.
struct TTiffDecodePlan {
  explicit TTiffDecodePlan(const TTiffPixelJob& job);
  TTiffDecodePlan(const TTiffDecodePlan&) = delete;
  TTiffDecodePlan& operator=(const TTiffDecodePlan&) = delete;
  TTiffYCbCr YCbCr;
  TTiffPixelLayout Layout;
  TTiffConverter Convert = nullptr;
};

}  // namespace pictavo
