#pragma once
// One PNG decode from the signature to the end chunk, shared by the whole-raster reader
// and the row source: limits, background, parameters and the library's transforms are
// settled once here, so both hand out the same pixels and fill the same parameters.
#include <png.h>

#include <cstdint>
#include <stdexcept>
#include <string>

#include "imageio/bitmap.h"
#include "imageio/mask.h"
#include "imageio/params.h"
#include "imageio/pixel_buffer.h"
#include "imageio/progress.h"
#include "imageio/stream.h"

namespace pictavo {

// A library error while reading; the reader turns it into a failed link.
class EPngReadError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The reason a read fails with after a library error.
inline std::string DamagedPngReason(const EPngReadError& e) { return std::string("damaged PNG data: ") + e.what(); }

class TPngDecoder {
 public:
  // `mask` (may be null) is the view's alpha mask: with one, alpha goes there; without,
  // it is composed over the background.
  TPngDecoder(TStream& stream, TImageParams& params, TImageMask* mask, TIOProgress& progress);
  ~TPngDecoder();
  TPngDecoder(const TPngDecoder&) = delete;
  TPngDecoder& operator=(const TPngDecoder&) = delete;

  // Whether the library's structures could be made; the link is failed otherwise.
  bool Created() const { return png_ && info_; }

  // The calls below may throw EPngReadError. Reads the header into the parameters; false,
  // with the link failed, when the declared image cannot be decoded.
  bool ReadHeader(bool paramsOnly);
  // Sets up the rows the library hands out: 1-bit rows, or three bytes a pixel (R,G,B when
  // asked, else B,G,R), or four with alpha (always B,G,R,A). Returns the passes to read.
  int ChooseRows(bool rgbOrder);
  // The bitmap format and the bytes the library writes per row after ChooseRows.
  TPixelFormat Format() const { return mono_ ? pxMono1 : pxRgb24; }
  bool Alpha() const { return alpha_; }
  bool RgbOrder() const { return rgbOrder_; }
  bool Interlaced() const { return interlace_ != PNG_INTERLACE_NONE; }
  // Whether the library's rows fit in rows of the chosen form (alpha ones in four bytes a
  // pixel); false with the link failed.
  bool RowsFit();
  std::int32_t Width() const { return std::int32_t(width_); }
  std::int32_t Height() const { return std::int32_t(height_); }

  // The next row in the form ChooseRows set up. Common non-interlaced 8-bit layouts are
  // decoded in one piece at the first row, straight from the stream's bytes
  // (png_image_data.h); the rows are the library's to the byte, and a file that is not
  // flawless goes through the library as before.
  void ReadRow(std::uint8_t* row);
  // The next `count` rows where they lie in the data decoded in one piece, InPlaceStride()
  // apart, when that is already the form ChooseRows set up (R,G,B asked of an R,G,B file);
  // null otherwise, with nothing read.
  const std::uint8_t* RowsInPlace(std::int32_t count);
  std::int64_t InPlaceStride() const { return directStride_; }
  // One B,G,R,A row into a bitmap row and the mask's row `y` (with a mask), or composed
  // over the background (without).
  void StoreAlphaRow(const std::uint8_t* bgra, std::uint8_t* out, std::int32_t y) const;
  // Reads the chunks after the image data.
  void End() {
    if (direct_.empty()) png_read_end(png_, nullptr);
  }

 private:
  void ChooseBackground();
  void FillParams();
  bool CheckSize();
  bool KeepsOneBit() const;
  bool DirectLayout() const;
  void StartRows();
  void ExpandDirectRow(const std::uint8_t* from, std::uint8_t* to) const;
  void ReleaseRowsBefore(std::int32_t y);

  TStream& stream_;
  TImageParams& params_;
  TImageMask* mask_;
  TIOProgress& progress_;
  // The library's largest block of memory (see LimitedMalloc).
  png_alloc_size_t maxBlock_;
  png_structp png_ = nullptr;
  png_infop info_ = nullptr;
  png_uint_32 width_ = 0, height_ = 0;
  int bitDepth_ = 0, colorType_ = 0, interlace_ = 0;
  bool mono_ = false, alpha_ = false, rgbOrder_ = false;
  TBgrTriple background_{};
  // The image data decoded in one piece, or empty while the library reads the rows.
  TPixelBuffer direct_;
  std::int64_t directStride_ = 0;
  std::int32_t nextRow_ = 0, previousBand_ = 0;
  std::uintptr_t releasedTo_ = 0;
  bool started_ = false;
  // A palette file's colours in the order handed out, 256 entries, black past the file's.
  std::uint8_t paletteBytes_[256 * 3] = {};
};

// Tests and the fuzz target turn the one-piece decode off to compare it with the library's,
// and count the decodes that took it.
void SetPngDirectDecoding(bool enabled);
std::int64_t PngDirectDecodes();

}  // namespace pictavo
