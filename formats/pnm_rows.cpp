// Binary anymaps (P4, P5, P6) as row sources: a conversion reads them without the whole
// raster, and 8-bit P6 rows go on untouched, in the file's R,G,B order.
#include <memory>

#include "formats/file_rows.h"
#include "formats/pnm.h"
#include "formats/pnm_raster.h"
#include "imageio/raster_ops.h"

namespace pictavo {

namespace {

// Row source over the binary data after an anymap header: file_ supplies the raw rows, and Rows
// either passes them on as they are or converts them into band_.
class TPnmRows final : public TRowSource {
 public:
  // The data is taken to start at the stream's current position, so the header must already have
  // been read. scale_ is 1 for bitmaps and the header's maximum value otherwise.
  TPnmRows(TStream& stream, const TPnmHeader& h, TIOProgress& progress)
      : TRowSource({std::int32_t(h.Width), std::int32_t(h.Height), h.IsBitmap() ? pxMono1 : pxRgb24,
                    Untouched(h)}),
        file_(stream, stream.Position(), h.FileRowBytes(), std::int32_t(h.Height), false, progress, kPnmTruncated),
        header_(h),
        scale_(h.IsBitmap() ? 1 : h.MaxValue) {}

  TRowBand Rows(std::int32_t y, std::int32_t count) override {
    const TRowBand raw = file_.Rows(y, count);
    // Untouched P6 rows come straight from file_, without a copy.
    if (layout_.RgbOrder) return raw;
    const std::int64_t rowBytes = layout_.RowBytes();
    // band_ is reused by every call, so a converted band stays valid only until the next call.
    band_.resize(std::size_t(rowBytes * count));
    for (std::int32_t i = 0; i < count; ++i) {
      std::uint8_t* out = band_.data() + rowBytes * i;
      if (layout_.Format == pxMono1)
        InvertBytes(raw.Row(i), out, std::size_t(rowBytes));
      else
        DecodeBinaryRow(raw.Row(i), out, layout_.Width, header_, scale_);
    }
    return {band_.data(), rowBytes, count};
  }
  bool RandomAccess() const override { return true; }

 private:
  // Only P6 at 255 already matches pxRgb24 byte for byte; a P5 at 255 still goes through
  // DecodeBinaryRow.
  static bool Untouched(const TPnmHeader& h) { return h.Magic == "P6" && h.MaxValue == 255; }

  TFileRows file_;
  TPnmHeader header_;
  TSampleScale scale_;
  std::vector<std::uint8_t> band_;
};

}  // namespace

std::unique_ptr<TRowSource> OpenPnmRows(TStream& stream, TImageParams& params, TIOProgress& progress,
                                        const TReadContext&) {
  TPnmHeader h;
  // ASCII anymaps, and data the stream cannot hold, give no row source.
  if (!ReadPnmHeader(stream, params, progress, h) || h.IsAscii() || !PnmDataCanHold(stream, h, progress))
    return nullptr;
  return std::make_unique<TPnmRows>(stream, h, progress);
}

}  // namespace pictavo
