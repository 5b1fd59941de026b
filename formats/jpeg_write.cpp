// JPEG encoding of pxRgb24 or pxMono1 rows with the parameters record's settings and kept
// markers.
#include <algorithm>
#include <vector>

#include "formats/jpeg.h"
#include "formats/jpeg_glue.h"
#include "formats/sink_rows.h"

namespace pictavo {

namespace {

// Maps the stored colour-space code to the library's; any code not listed, jcRgb included, writes
// RGB.
J_COLOR_SPACE FileColorSpace(std::uint8_t code) {
  switch (code) {
    case jcGrayScale: return JCS_GRAYSCALE;
    case jcYCbCr: return JCS_YCbCr;
    case jcCmyk: return JCS_CMYK;
    case jcYCbCrK: return JCS_YCCK;
    default: return JCS_RGB;
  }
}

// The inverse of the reader's c * k / 255: the channel scaled up by the largest one.
void BgrRowToCmyk(const std::uint8_t* bgr, std::uint8_t* cmyk, std::int32_t width) {
  for (std::int32_t x = 0; x < width; ++x, bgr += 3, cmyk += 4) {
    const unsigned b = bgr[0], g = bgr[1], r = bgr[2];
    // The 1 keeps black from dividing by zero. For B,G,R = 50,100,200: k is 200, C = 255, M = 127
    // and Y = 63, and the reader gets back 200, 99, 49.
    const unsigned k = std::max({r, g, b, 1u});
    cmyk[0] = std::uint8_t(r * 255 / k);
    cmyk[1] = std::uint8_t(g * 255 / k);
    cmyk[2] = std::uint8_t(b * 255 / k);
    cmyk[3] = std::uint8_t(k);
  }
}

void ApplySettings(jpeg_compress_struct& info, const TImageParams& params) {
  static constexpr J_DCT_METHOD kMethods[] = {JDCT_ISLOW, JDCT_IFAST, JDCT_FLOAT};
  // jpeg_set_defaults resets every setting, so it comes first, and it reads in_color_space, which
  // Encode sets before calling here.
  jpeg_set_defaults(&info);
  jpeg_set_colorspace(&info, FileColorSpace(params.JpegColorSpace));
  info.density_unit = 1;
  info.X_density = std::uint16_t(params.DpiX);
  info.Y_density = std::uint16_t(params.DpiY);
  // An out-of-range method index leaves the default DCT method.
  if (params.JpegDctMethod < std::size(kMethods)) info.dct_method = kMethods[params.JpegDctMethod];
  info.optimize_coding = params.JpegOptimalHuffman ? TRUE : FALSE;
  info.smoothing_factor = std::clamp(params.JpegSmoothing, 0, 100);
  // Quality comes after the defaults and the colour space; TRUE limits table entries to baseline's
  // 1..255.
  jpeg_set_quality(&info, params.JpegQuality, TRUE);
  // Progression is set last because its scan script depends on the colour space chosen above.
  if (params.JpegProgressive) jpeg_simple_progression(&info);
}

// Markers go out in the kept order; the library accepts them only between jpeg_start_compress and
// the first row, an order Encode keeps.
void WriteMarkers(jpeg_compress_struct& info, const TMarkerList& markers) {
  for (int i = 0; i < markers.MarkerCount(); ++i)
    jpeg_write_marker(&info, markers.MarkerCode(i), markers.MarkerData(i), markers.MarkerLength(i));
}

// Rows go to the library as the source has them; only CMYK is made here, from B,G,R.
void WriteRows(jpeg_compress_struct& info, TRowFeed& feed, std::int32_t width, bool cmyk, TIOProgress& progress) {
  std::vector<JSAMPLE> buffer(cmyk ? std::size_t(width) * 4 : 0);
  progress.Begin(info.image_height);
  for (TRowBand band = feed.Next(); band.Count > 0; band = feed.Next())
    for (std::int32_t i = 0; i < band.Count; ++i) {
      // The library only reads input rows; its interface just lacks the const.
      JSAMPROW row = const_cast<JSAMPROW>(band.Row(i));
      if (cmyk) {
        BgrRowToCmyk(row, buffer.data(), width);
        row = buffer.data();
      }
      jpeg_write_scanlines(&info, &row, 1);
      progress.Step();
      // On abort the loop stops, and Encode then skips jpeg_finish_compress.
      if (progress.IsAborted()) return;
    }
}

void Encode(TStream& stream, TRowSource& rows, TImageParams& params, TIOProgress& progress) {
  TJpegDestination destination(stream, progress);
  TJpegCompressor jpeg(progress);
  jpeg_compress_struct& info = jpeg.Info;
  destination.Attach(&info);
  // YCCK output also takes CMYK input, which the library converts.
  const bool cmyk = params.JpegColorSpace == jcCmyk || params.JpegColorSpace == jcYCbCrK;
  // CMYK needs B,G,R rows for BgrRowToCmyk; otherwise the feed may keep its own row order, and
  // in_color_space tells the library which order it is.
  TRowFeed feed(rows, cmyk ? rfBgr24 : rfAnyOrder24);
  info.image_width = JDIMENSION(rows.Layout().Width);
  info.image_height = JDIMENSION(rows.Layout().Height);
  info.input_components = cmyk ? 4 : 3;
  info.in_color_space = cmyk ? JCS_CMYK : feed.RgbOrder() ? JCS_EXT_RGB : JCS_EXT_BGR;
  ApplySettings(info, params);
  jpeg_start_compress(&info, TRUE);
  WriteMarkers(info, params.JpegMarkers);
  WriteRows(info, feed, rows.Layout().Width, cmyk, progress);
  if (!progress.IsAborted()) jpeg_finish_compress(&info);
}

}  // namespace

void WriteJpegRows(TStream& stream, TRowSource& rows, TImageParams& params, TIOProgress& progress) {
  // Zero or negative sizes fail before any byte is written.
  if (rows.Layout().Width <= 0 || rows.Layout().Height <= 0) {
    progress.Fail("there is no image to write");
    return;
  }
  Encode(stream, rows, params, progress);
}

void WriteJpegStream(TStream& stream, const TBitmap& bitmap, TImageParams& params, TIOProgress& progress) {
  TBitmapRows rows(bitmap);
  WriteJpegRows(stream, rows, params, progress);
}

}  // namespace pictavo
