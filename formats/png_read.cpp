#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "formats/png.h"
#include "formats/png_decoder.h"
#include "imageio/float_convert.h"

namespace pictavo {

namespace {

// How far deflate can expand its input; a header asking for more pixel data than the
// rest of the stream could hold is refused before anything is allocated.
constexpr std::int64_t kMaxDeflateRatio = 1032;

// Limits on what the library keeps of ancillary chunks (texts, colour profiles, unknown
// chunks); pixel data is not affected. Real files stay far below both.
constexpr png_alloc_size_t kMaxChunkBytes = 16 << 20;
constexpr png_uint_32 kMaxCachedChunks = 1000;

[[noreturn]] void OnReadError(png_structp, png_const_charp message) { throw EPngReadError(message); }
void IgnoreWarning(png_structp, png_const_charp) {}

void ReadFromStream(png_structp png, png_bytep data, png_size_t length) {
  auto* stream = static_cast<TStream*>(png_get_io_ptr(png));
  if (!stream->ReadExact(data, std::int64_t(length))) png_error(png, "data cut short");
}

// The library's largest block of memory. Before the image size is known nothing real
// needs more than a chunk's share; the library treats an oversized chunk as a mere warning
// and would otherwise ask for whatever a damaged length field says before finding the data
// cut short. Once the header is read, row buffers of the declared width must fit too.
png_voidp LimitedMalloc(png_structp png, png_alloc_size_t size) {
  const auto* maxBlock = static_cast<const png_alloc_size_t*>(png_get_mem_ptr(png));
  return size <= *maxBlock ? std::malloc(size) : nullptr;
}

void LimitedFree(png_structp, png_voidp block) { std::free(block); }

std::int32_t DpiFromPixelsPerMetre(png_uint_32 ppm, int unit, std::int32_t fallback) {
  if (unit != PNG_RESOLUTION_METER) return fallback;
  const auto dpi = RoundTo<std::int32_t>(double(ppm) * 2.54 / 100.0);
  return dpi > 0 ? dpi : fallback;
}

int SamplesOfColorType(int colorType) {
  switch (colorType) {
    case PNG_COLOR_TYPE_RGB: return 3;
    case PNG_COLOR_TYPE_GRAY_ALPHA: return 2;
    case PNG_COLOR_TYPE_RGB_ALPHA: return 4;
    default: return 1;
  }
}

// A background sample of the file's depth as 8 bits, the way the pixels are reduced.
std::uint8_t BackgroundSample(png_uint_16 value, int bitDepth) {
  if (bitDepth == 16) return std::uint8_t(value >> 8);
  return std::uint8_t(value * 255u / ((1u << bitDepth) - 1u));
}

std::uint8_t Compose(std::uint8_t colour, std::uint8_t alpha, std::uint8_t background) {
  return std::uint8_t((colour * alpha + background * (255 - alpha) + 127) / 255);
}

class TPngReader {
 public:
  TPngReader(TPngDecoder& decoder, TBitmap& bitmap, TImageMask* mask, TIOProgress& progress)
      : decoder_(decoder), bitmap_(bitmap), mask_(mask), progress_(progress) {}

  void Read(bool paramsOnly) {
    if (!decoder_.ReadHeader(paramsOnly)) return;
    const int passes = decoder_.ChooseRows(false);
    if (!PrepareTargets()) return;
    if (decoder_.Alpha())
      ReadAlphaRows(passes);
    else
      ReadRows(passes);
    if (!progress_.IsAborted()) decoder_.End();
  }

 private:
  bool PrepareTargets() {
    bitmap_.SetSize(1, 1);
    bitmap_.SetPixelFormat(decoder_.Format());
    if (!bitmap_.SetSize(decoder_.Width(), decoder_.Height())) {
      progress_.Fail("image larger than the 2^28-pixel limit");
      return false;
    }
    if (!decoder_.RowsFit()) return false;
    if (mask_) {
      mask_->ResetOpaque(bitmap_.Width(), bitmap_.Height());
      if (decoder_.Alpha()) mask_->Full = false;
    }
    return true;
  }

  void ReadRows(int passes) {
    progress_.Begin(std::int64_t(bitmap_.Height()) * passes);
    for (int pass = 0; pass < passes; ++pass)
      for (std::int32_t y = 0; y < bitmap_.Height(); ++y) {
        decoder_.ReadRow(bitmap_.RowStart(y));
        if (!Counted()) return;
      }
  }

  // Interlaced passes fill in pixels of earlier rows, so such images keep every
  // four-channel row until the last pass.
  void ReadAlphaRows(int passes) {
    const std::int64_t rowBytes = std::int64_t(bitmap_.Width()) * 4, height = bitmap_.Height();
    std::vector<std::uint8_t> rows(std::size_t(rowBytes * (passes > 1 ? height : 1)));
    progress_.Begin(height * passes);
    for (int pass = 0; pass < passes; ++pass)
      for (std::int32_t y = 0; y < height; ++y) {
        std::uint8_t* row = rows.data() + (passes > 1 ? y * rowBytes : 0);
        decoder_.ReadRow(row);
        if (pass == passes - 1) decoder_.StoreAlphaRow(row, bitmap_.RowStart(y), y);
        if (!Counted()) return;
      }
  }

  bool Counted() {
    progress_.Step();
    return !progress_.IsAborted();
  }

  TPngDecoder& decoder_;
  TBitmap& bitmap_;
  TImageMask* mask_;
  TIOProgress& progress_;
};

}  // namespace

TPngDecoder::TPngDecoder(TStream& stream, TImageParams& params, TImageMask* mask, TIOProgress& progress)
    : stream_(stream), params_(params), mask_(mask), progress_(progress), maxBlock_(kMaxChunkBytes) {
  png_ = png_create_read_struct_2(PNG_LIBPNG_VER_STRING, nullptr, OnReadError, IgnoreWarning, &maxBlock_,
                                  LimitedMalloc, LimitedFree);
  if (png_) info_ = png_create_info_struct(png_);
  if (!Created()) progress_.Fail("could not start the PNG decoder");
}

TPngDecoder::~TPngDecoder() { png_destroy_read_struct(png_ ? &png_ : nullptr, info_ ? &info_ : nullptr, nullptr); }

bool TPngDecoder::ReadHeader(bool paramsOnly) {
  png_set_read_fn(png_, &stream_, ReadFromStream);
  // Sizes are judged by our own limit below, so that hitting it reads as such.
  png_set_user_limits(png_, PNG_UINT_31_MAX, PNG_UINT_31_MAX);
  // Without these a chunk's length field alone decides what the library allocates, so a
  // file of a few bytes can ask for gigabytes before it is found cut short.
  png_set_chunk_malloc_max(png_, kMaxChunkBytes);
  png_set_chunk_cache_max(png_, kMaxCachedChunks);
  png_read_info(png_, info_);
  png_get_IHDR(png_, info_, &width_, &height_, &bitDepth_, &colorType_, &interlace_, nullptr, nullptr);
  // Rows of up to 16-bit RGBA, with the library's own padding and a spare row.
  maxBlock_ = std::max<png_alloc_size_t>(kMaxChunkBytes, png_alloc_size_t(width_) * 16 + 4096);
  ChooseBackground();
  FillParams();
  return !paramsOnly && CheckSize();
}

// The file's bKGD wins over the caller's colour; only a load without a mask composes.
void TPngDecoder::ChooseBackground() {
  background_ = params_.PngBackground;
  png_color_16p bkgd = nullptr;
  if (mask_ || !png_get_bKGD(png_, info_, &bkgd)) return;
  const int depth = colorType_ == PNG_COLOR_TYPE_PALETTE ? 8 : bitDepth_;
  background_ = {BackgroundSample(bkgd->blue, depth), BackgroundSample(bkgd->green, depth),
                 BackgroundSample(bkgd->red, depth)};
  params_.PngBackground = background_;
}

void TPngDecoder::FillParams() {
  params_.Width = std::int32_t(width_);
  params_.Height = std::int32_t(height_);
  params_.BitsPerSample = bitDepth_;
  params_.SamplesPerPixel = SamplesOfColorType(colorType_);
  png_uint_32 xppm = 0, yppm = 0;
  int unit = PNG_RESOLUTION_UNKNOWN;
  png_get_pHYs(png_, info_, &xppm, &yppm, &unit);
  params_.DpiX = DpiFromPixelsPerMetre(xppm, unit, DefaultDpiX());
  params_.DpiY = DpiFromPixelsPerMetre(yppm, unit, DefaultDpiY());
  params_.ColorMap.clear();
  png_colorp palette = nullptr;
  int count = 0;
  if (colorType_ == PNG_COLOR_TYPE_PALETTE && png_get_PLTE(png_, info_, &palette, &count))
    for (int i = 0; i < count; ++i) params_.ColorMap.push_back({palette[i].blue, palette[i].green, palette[i].red});
  params_.PngInterlaced = interlace_ != PNG_INTERLACE_NONE;
}

bool TPngDecoder::CheckSize() {
  if (!DimensionsAllowed(width_, height_)) {
    progress_.Fail("image larger than the 2^28-pixel limit");
    return false;
  }
  const auto raw = CheckedMul(std::int64_t(png_get_rowbytes(png_, info_)), height_);
  const auto room = CheckedMul(stream_.Remaining(), kMaxDeflateRatio);
  if (!raw || (room && *raw > *room)) {
    progress_.Fail("PNG image data too short for the image size");
    return false;
  }
  return true;
}

// One-bit gray, and one-bit black-and-white palettes, go straight into 1-bit rows;
// any other palette keeps its colours.
bool TPngDecoder::KeepsOneBit() const {
  if (bitDepth_ != 1 || png_get_valid(png_, info_, PNG_INFO_tRNS)) return false;
  if (colorType_ == PNG_COLOR_TYPE_GRAY) return true;
  if (colorType_ != PNG_COLOR_TYPE_PALETTE) return false;
  png_colorp palette = nullptr;
  int count = 0;
  if (!png_get_PLTE(png_, info_, &palette, &count) || count < 2) return false;
  auto is = [](const png_color& c, png_byte v) { return c.red == v && c.green == v && c.blue == v; };
  return is(palette[0], 0) && is(palette[1], 255);
}

int TPngDecoder::ChooseRows(bool rgbOrder) {
  mono_ = KeepsOneBit();
  const bool alphaComing =
      (colorType_ & PNG_COLOR_MASK_ALPHA) != 0 || png_get_valid(png_, info_, PNG_INFO_tRNS) != 0;
  // Alpha is composed or stored from B,G,R,A rows.
  rgbOrder_ = rgbOrder && !mono_ && !alphaComing;
  if (!mono_) {
    png_set_expand(png_);
    if (bitDepth_ == 16) png_set_strip_16(png_);
    if ((colorType_ & PNG_COLOR_MASK_COLOR) == 0) png_set_gray_to_rgb(png_);
    if (!rgbOrder_) png_set_bgr(png_);
  }
  const int passes = png_set_interlace_handling(png_);
  png_read_update_info(png_, info_);
  alpha_ = png_get_channels(png_, info_) == 4;
  return passes;
}

bool TPngDecoder::RowsFit() {
  const std::int64_t room = alpha_ ? std::int64_t(width_) * 4 : PaddedRowBytes(width_, BitsPerPixel(Format()));
  if (std::int64_t(png_get_rowbytes(png_, info_)) <= room && !(alpha_ && rgbOrder_)) return true;
  progress_.Fail("PNG pixel layout not supported");
  return false;
}

void TPngDecoder::StoreAlphaRow(const std::uint8_t* bgra, std::uint8_t* out, std::int32_t y) const {
  std::uint8_t* alpha = mask_ ? mask_->Row(y) : nullptr;
  for (std::uint32_t x = 0; x < width_; ++x, bgra += 4, out += 3) {
    if (alpha) {
      out[0] = bgra[0];
      out[1] = bgra[1];
      out[2] = bgra[2];
      alpha[x] = bgra[3];
    } else {
      out[0] = Compose(bgra[0], bgra[3], background_.Blue);
      out[1] = Compose(bgra[1], bgra[3], background_.Green);
      out[2] = Compose(bgra[2], bgra[3], background_.Red);
    }
  }
}

void ReadPngStream(TStream& stream, TBitmap& bitmap, TImageParams& params, TImageMask* mask, bool paramsOnly,
                   TIOProgress& progress) {
  TPngDecoder decoder(stream, params, mask, progress);
  if (!decoder.Created()) return;
  try {
    TPngReader(decoder, bitmap, mask, progress).Read(paramsOnly);
  } catch (const EPngReadError& e) {
    progress.Fail(DamagedPngReason(e));
  }
}

}  // namespace pictavo
