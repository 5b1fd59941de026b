// JPEG decoding into a pxRgb24 raster: colour spaces, reduced-size decoding, density,
// kept markers and the warning counters.
#include <string>
#include <vector>

#include "formats/jpeg.h"
#include "formats/jpeg_decoder.h"
#include "formats/jpeg_quality.h"

namespace pictavo {

namespace {

struct TColorSpaceRule {
  J_COLOR_SPACE File;
  TJpegColorSpace Code;
  J_COLOR_SPACE Output;
};

// Gray, RGB and YCbCr come out of the library already in B,G,R order, straight into the
// raster rows; CMYK and YCCK go through a row buffer.
constexpr TColorSpaceRule kColorSpaces[] = {
    {JCS_GRAYSCALE, jcGrayScale, JCS_EXT_BGR},
    {JCS_RGB, jcRgb, JCS_EXT_BGR},
    {JCS_YCbCr, jcYCbCr, JCS_EXT_BGR},
    {JCS_CMYK, jcCmyk, JCS_CMYK},
    {JCS_YCCK, jcYCbCrK, JCS_CMYK},
};

const TColorSpaceRule* RuleFor(J_COLOR_SPACE space) {
  for (const TColorSpaceRule& rule : kColorSpaces)
    if (rule.File == space) return &rule;
  return nullptr;
}

// Chooses the output colour space; false when the data cannot become a B,G,R row.
bool SetOutputColorSpace(jpeg_decompress_struct& info, TImageParams& params, TIOProgress& progress) {
  if (const TColorSpaceRule* rule = RuleFor(info.jpeg_color_space)) {
    params.JpegColorSpace = rule->Code;
    info.out_color_space = rule->Output;
    return true;
  }
  // An unknown colour space passes through unconverted, which only fits three components.
  if (info.num_components == 3) {
    info.out_color_space = JCS_UNKNOWN;
    return true;
  }
  progress.Fail("JPEG with " + std::to_string(info.num_components) +
                " components in an unknown colour space is not supported");
  return false;
}

void SetDctMethod(jpeg_decompress_struct& info, std::uint8_t method) {
  static constexpr J_DCT_METHOD kMethods[] = {JDCT_ISLOW, JDCT_IFAST, JDCT_FLOAT};
  if (method < std::size(kMethods)) info.dct_method = kMethods[method];
}

// The denominator for JpegScale; automatic scaling takes the smallest decode that still
// covers the wanted Width x Height.
unsigned ScaleDenominator(const jpeg_decompress_struct& info, const TImageParams& params) {
  switch (params.JpegScale) {
    case 1: return 1;
    case 2: return 2;
    case 3: return 4;
    case 4: return 8;
    case 0: break;
    default: return 1;
  }
  if (params.Width <= 0 || params.Height <= 0) return 1;
  for (int n = 3; n > 0; --n)
    if (std::int64_t(info.image_width >> n) >= params.Width && std::int64_t(info.image_height >> n) >= params.Height)
      return 1u << n;
  return 1;
}

void ApplyDensity(const jpeg_decompress_struct& info, TImageParams& params) {
  switch (info.density_unit) {
    case 0:
    case 1:
      params.DpiX = info.X_density;
      params.DpiY = info.Y_density;
      break;
    case 2:
      params.DpiX = std::int32_t(info.X_density * 2.54);
      params.DpiY = std::int32_t(info.Y_density * 2.54);
      break;
    default:
      break;
  }
}

// The file's first APP0 is its JFIF header, which the encoder writes anew on save.
void KeepMarkers(const jpeg_decompress_struct& info, TMarkerList& markers) {
  markers.ClearMarkers();
  for (jpeg_saved_marker_ptr m = info.marker_list; m; m = m->next) {
    if (m == info.marker_list && m->marker == JPEG_APP0) continue;
    markers.AddMarker(std::uint8_t(m->marker), m->data, m->data_length);
  }
}

void CmykRowToBgr(const std::uint8_t* cmyk, std::uint8_t* bgr, std::int32_t width) {
  for (std::int32_t x = 0; x < width; ++x, cmyk += 4, bgr += 3) {
    const unsigned k = cmyk[3];
    bgr[0] = std::uint8_t(cmyk[2] * k / 255);
    bgr[1] = std::uint8_t(cmyk[1] * k / 255);
    bgr[2] = std::uint8_t(cmyk[0] * k / 255);
  }
}

// Progressive data is complete when every coefficient of every component got its last
// refinement; a stream that ended before that was cut short.
bool ProgressiveDataComplete(const jpeg_decompress_struct& info) {
  if (!info.progressive_mode || !info.coef_bits) return true;
  for (int c = 0; c < info.num_components; ++c)
    for (int k = 0; k < DCTSIZE2; ++k)
      if (info.coef_bits[c][k] != 0) return false;
  return true;
}

void DecodeRaster(TJpegDecoder& decoder, TBitmap& bitmap, TIOProgress& progress) {
  bitmap.SetSize(1, 1);
  bitmap.SetPixelFormat(pxRgb24);
  if (!bitmap.SetSize(decoder.Width(), decoder.Height())) {
    progress.Fail("image larger than the 2^28-pixel limit");
    return;
  }
  progress.Begin(bitmap.Height());
  for (std::int32_t y = 0; y < bitmap.Height(); ++y) {
    if (!decoder.DecodeRows(bitmap.RowStart(y), bitmap.RowBytes(), 1)) return;
    progress.Step();
    if (progress.IsAborted()) return;
  }
}

}  // namespace

TJpegDecoder::TJpegDecoder(TStream& stream, TIOProgress& progress)
    : progress_(progress), source_(stream, progress), jpeg_(progress) {
  source_.Attach(&jpeg_.Info);
}

bool TJpegDecoder::ReadHeader(TImageParams& params, bool rgbOrder) {
  jpeg_decompress_struct& info = jpeg_.Info;
  jpeg_save_markers(&info, JPEG_COM, 0xFFFF);
  for (int m = 0; m < 16; ++m) jpeg_save_markers(&info, JPEG_APP0 + m, 0xFFFF);
  jpeg_read_header(&info, TRUE);
  if (!SetOutputColorSpace(info, params, progress_)) return false;
  // The library's own conversions cost the same in either order.
  rgbOrder_ = rgbOrder && info.out_color_space == JCS_EXT_BGR;
  if (rgbOrder_) info.out_color_space = JCS_EXT_RGB;
  SetDctMethod(info, params.JpegDctMethod);
  ApplyDensity(info, params);
  params.BitsPerSample = 8;
  params.SamplesPerPixel = 3;
  params.ColorMap.clear();
  params.JpegProgressive = info.progressive_mode != 0;
  // Saving the photo back then keeps its quality rather than the default's.
  if (const JQUANT_TBL* luminance = info.quant_tbl_ptrs[0]) params.JpegQuality = EstimateJpegQuality(luminance->quantval);
  info.scale_num = 1;
  info.scale_denom = ScaleDenominator(info, params);
  params.JpegScaleUsed = std::int32_t(info.scale_denom);
  jpeg_calc_output_dimensions(&info);
  params.Width = std::int32_t(info.output_width);
  params.Height = std::int32_t(info.output_height);
  return true;
}

bool TJpegDecoder::Start(const TImageParams& params) {
  if (!DimensionsAllowed(params.Width, params.Height)) {
    progress_.Fail("image larger than the 2^28-pixel limit");
    return false;
  }
  StartDecompressWithinLimits(jpeg_.Info);
  if (jpeg_.Info.out_color_space == JCS_CMYK) cmyk_.resize(std::size_t(Width()) * 4);
  return !DataCutShort();
}

bool TJpegDecoder::DataCutShort() {
  if (!source_.HitEnd) return false;
  if (!jpeg_.Errors.DataRanOut && ProgressiveDataComplete(jpeg_.Info)) return false;
  progress_.Fail("JPEG data ends before the image does (truncated file)");
  return true;
}

bool TJpegDecoder::DecodeRows(std::uint8_t* first, std::int64_t stride, std::int32_t count) {
  jpeg_decompress_struct& info = jpeg_.Info;
  const bool cmyk = !cmyk_.empty();
  for (std::int32_t done = 0; done < count && info.output_scanline < info.output_height;) {
    std::uint8_t* row = first + stride * done;
    JDIMENSION got = 0;
    if (cmyk) {
      JSAMPROW target = cmyk_.data();
      got = jpeg_read_scanlines(&info, &target, 1);
      if (got == 1) CmykRowToBgr(cmyk_.data(), row, Width());
    } else {
      // The library fills as many rows as one of its output groups holds.
      targets_.resize(std::size_t(count - done));
      for (std::size_t i = 0; i < targets_.size(); ++i) targets_[i] = row + stride * std::int64_t(i);
      got = jpeg_read_scanlines(&info, targets_.data(), JDIMENSION(targets_.size()));
    }
    if (got == 0) {
      progress_.Fail("the JPEG decoder stopped before the last row");
      return false;
    }
    done += std::int32_t(got);
    if (DataCutShort()) return false;
  }
  return true;
}

void TJpegDecoder::Finish() {
  try {
    jpeg_finish_decompress(&jpeg_.Info);
  } catch (const EJpegError&) {
    // The error manager has set the abort flag with the reason.
  }
}

void TJpegDecoder::StoreMarkersAndWarnings(TImageParams& params) const {
  KeepMarkers(jpeg_.Info, params.JpegMarkers);
  if (jpeg_.Errors.WarningCount != 0) {
    params.JpegWarningCount = jpeg_.Errors.WarningCount;
    params.JpegWarningCode = jpeg_.Errors.LastWarningCode;
  }
}

namespace {

void Decode(TStream& stream, TBitmap& bitmap, TImageParams& params, bool paramsOnly, TIOProgress& progress) {
  TJpegDecoder decoder(stream, progress);
  try {
    if (decoder.ReadHeader(params, false) && !paramsOnly && decoder.Start(params))
      DecodeRaster(decoder, bitmap, progress);
  } catch (const EJpegError&) {
    // The error manager has set the abort flag with the reason.
  }
  decoder.StoreMarkersAndWarnings(params);
  if (!progress.IsAborted() && !paramsOnly) decoder.Finish();
}

}  // namespace

void ReadJpegStream(TStream& stream, TBitmap& bitmap, TImageParams& params, bool paramsOnly, TIOProgress& progress) {
  params.JpegWarningCount = 0;
  params.JpegWarningCode = 0;
  const std::int64_t start = FindJpegStart(stream);
  if (start < 0) {
    progress.Fail("no JPEG data within the first 100 bytes");
    return;
  }
  stream.Seek(start);
  Decode(stream, bitmap, params, paramsOnly, progress);
}

}  // namespace pictavo
