#pragma once
// One JPEG decode from the header to the last row, shared by the whole-raster reader and
// the row source: the colour space, density, quality, scale and limits are settled once
// here, so both hand out the same pixels and fill the same parameters.
#include <cstdint>
#include <vector>

#include "formats/jpeg_glue.h"
#include "imageio/params.h"

namespace pictavo {

class TJpegDecoder {
 public:
  // Reads from the stream's position, which must be the start of the JPEG data.
  TJpegDecoder(TStream& stream, TIOProgress& progress);
  TJpegDecoder(const TJpegDecoder&) = delete;
  TJpegDecoder& operator=(const TJpegDecoder&) = delete;

  // The calls below may throw EJpegError after the library's reason went to the progress
  // link. Reads the header into the parameters; false, with the link failed, when the data
  // cannot become pixel rows. With rgbOrder, rows the library converts come out R,G,B.
  bool ReadHeader(TImageParams& params, bool rgbOrder);
  // Starts decoding the size ReadHeader put into the parameters; false with the link failed.
  bool Start(const TImageParams& params);
  // Decodes the next `count` rows (at most the ones left) into rows `stride` bytes apart;
  // false with the link failed when the data end or break off.
  bool DecodeRows(std::uint8_t* first, std::int64_t stride, std::int32_t count);
  // Reads past the last row to the end of the image; errors there fail the link.
  void Finish();
  // The markers kept so far and the warnings so far into the parameters.
  void StoreMarkersAndWarnings(TImageParams& params) const;

  // Whether rows come out R,G,B (the library's own conversions asked for that order).
  bool RgbOrder() const { return rgbOrder_; }
  // The rows one library call produces at best.
  std::int32_t RowsPerCall() const { return std::int32_t(jpeg_.Info.rec_outbuf_height); }
  std::int32_t NextRow() const { return std::int32_t(jpeg_.Info.output_scanline); }
  std::int32_t Width() const { return std::int32_t(jpeg_.Info.output_width); }
  std::int32_t Height() const { return std::int32_t(jpeg_.Info.output_height); }

 private:
  bool DataCutShort();

  TIOProgress& progress_;
  TJpegSource source_;
  TJpegDecompressor jpeg_;
  bool rgbOrder_ = false;
  std::vector<JSAMPLE> cmyk_;
  std::vector<JSAMPROW> targets_;
};

}  // namespace pictavo
