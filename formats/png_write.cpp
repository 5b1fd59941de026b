#include <png.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <vector>

#include "formats/index_bands.h"
#include "formats/png.h"
#include "formats/quantize.h"
#include "formats/sink_rows.h"
#include "imageio/float_convert.h"

namespace pictavo {

namespace {

constexpr const char* kCreateError = "Error on creating PNG";

[[noreturn]] void OnWriteError(png_structp, png_const_charp) { throw EInvalidGraphic(kCreateError); }
void IgnoreWarning(png_structp, png_const_charp) {}

struct TPngOutput {
  TStream* Stream;
  TIOProgress* Progress;
};

void WriteToStream(png_structp png, png_bytep data, png_size_t length) {
  auto* out = static_cast<TPngOutput*>(png_get_io_ptr(png));
  if (out->Progress->IsAborted()) return;
  if (!out->Stream->WriteExact(data, std::int64_t(length))) out->Progress->Fail("could not write the PNG file");
}
void FlushNothing(png_structp) {}

// The library's write structures for the length of one write.
struct TPngWriteStructs {
  png_structp Png = nullptr;
  png_infop Info = nullptr;
  TPngWriteStructs() {
    Png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, OnWriteError, IgnoreWarning);
    if (Png) Info = png_create_info_struct(Png);
    if (!Png || !Info) {
      Release();
      throw EInvalidGraphic(kCreateError);
    }
  }
  ~TPngWriteStructs() { Release(); }
  TPngWriteStructs(const TPngWriteStructs&) = delete;
  TPngWriteStructs& operator=(const TPngWriteStructs&) = delete;

 private:
  void Release() {
    if (Png) png_destroy_write_struct(&Png, Info ? &Info : nullptr);
    Png = nullptr;
    Info = nullptr;
  }
};

png_uint_32 PixelsPerMetre(std::int32_t dpi) {
  // The chunk's fields are 31-bit numbers.
  return std::min(RoundTo<png_uint_32>(double(dpi) * 100.0 / 2.54), png_uint_32(PNG_UINT_31_MAX));
}

// A mask that does not match the picture, or keeps every pixel, adds nothing.
const TImageMask* UsefulAlpha(const TImageMask* mask, std::int32_t width, std::int32_t height) {
  return mask && mask->BitsPerPixel() == 8 && mask->SameSize(width, height) && !mask->FullyOpaque() ? mask : nullptr;
}

class TPngWriter {
 public:
  TPngWriter(TStream& stream, TImageParams& params, TIOProgress& progress)
      : stream_(stream), params_(params), progress_(progress) {}

  // A whole picture: whatever form the parameters ask for, the palette chosen from all of
  // its colours, and the alpha of a mask that matches it.
  void Run(const TBitmap& bitmap, const TImageMask* mask) {
    alpha_ = UsefulAlpha(mask, bitmap.Width(), bitmap.Height());
    const TBitmap& image = PrepareImage(bitmap);
    TBitmapRows rows(image);
    Write(rows, &image);
  }

  // Rows whose form CanWriteRows accepted: nothing to choose from the whole picture.
  void Run(TRowSource& rows) { Write(rows, nullptr); }

  static bool NeedsWholePicture(const TRowLayout& layout, const TImageParams& params) {
    if (params.PngInterlaced) return true;
    if (std::clamp(params.BitsPerSample, 1, 8) == 1) return layout.Format != pxMono1;
    return params.SamplesPerPixel == 1;
  }

 private:
  // Depths past 8 or below 1 have no meaning here; the nearest one that has is used.
  int Bits() const { return std::clamp(params_.BitsPerSample, 1, 8); }

  void Write(TRowSource& rows, const TBitmap* whole) {
    TPngWriteStructs s;
    png_ = s.Png;
    info_ = s.Info;
    TPngOutput output{&stream_, &progress_};
    png_set_write_fn(png_, &output, WriteToStream, FlushNothing);
    WriteHeader(rows.Layout(), whole);
    const int passes = png_set_interlace_handling(png_);
    WriteRows(rows, passes);
    if (!progress_.IsAborted()) png_write_end(png_, nullptr);
  }

  const TBitmap& PrepareImage(const TBitmap& source) {
    if (Bits() == 1) {
      if (source.PixelFormat() == pxMono1) return source;
      if (ReduceToTwoColors(source, converted_, twoColours_[0], twoColours_[1]))
        monoPalette_ = !(twoColours_[0] == TBgrTriple{0, 0, 0} && twoColours_[1] == TBgrTriple{255, 255, 255});
      else {
        converted_ = source;
        DitherToBlackWhite(converted_);
      }
      return converted_;
    }
    if (source.PixelFormat() == pxMono1) {
      ExpandToRgb24(source, converted_);
      return converted_;
    }
    return source;
  }

  // A black-and-white picture is always written as one-bit gray, whatever the
  // samples per pixel say, and a picture of two other colours as a one-bit palette, so
  // its rows go out as they are.
  void WriteHeader(const TRowLayout& layout, const TBitmap* whole) {
    int colorType = PNG_COLOR_TYPE_RGB, depth = 8;
    if (layout.Format == pxMono1 && Bits() == 1) {
      colorType = monoPalette_ ? PNG_COLOR_TYPE_PALETTE : PNG_COLOR_TYPE_GRAY;
      depth = 1;
    } else if (params_.SamplesPerPixel == 1) {
      colorType = PNG_COLOR_TYPE_PALETTE;
    } else if (alpha_) {
      colorType = PNG_COLOR_TYPE_RGB_ALPHA;
    }
    colorType_ = colorType;
    form_ = colorType == PNG_COLOR_TYPE_RGB ? rfAnyOrder24 : depth == 1 ? rfMono1 : rfBgr24;
    png_set_IHDR(png_, info_, png_uint_32(layout.Width), png_uint_32(layout.Height), depth, colorType,
                 params_.PngInterlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    if (monoPalette_)
      WriteTwoColours();
    else if (colorType == PNG_COLOR_TYPE_PALETTE)
      WritePalette(*whole);
    png_set_pHYs(png_, info_, PixelsPerMetre(params_.DpiX), PixelsPerMetre(params_.DpiY), PNG_RESOLUTION_METER);
    static constexpr int kFilters[] = {PNG_FILTER_NONE, PNG_FILTER_SUB, PNG_FILTER_PAETH};
    if (params_.PngFilter < 3) png_set_filter(png_, PNG_FILTER_TYPE_BASE, kFilters[params_.PngFilter]);
    WriteBackground();
    png_set_compression_level(png_, std::clamp(params_.PngCompression, 0, 9));
    // Rows handed on as the source has them may be R,G,B already.
    if (!(form_ == rfAnyOrder24 && layout.Format == pxRgb24 && layout.RgbOrder)) png_set_bgr(png_);
    png_write_info(png_, info_);
  }

  // Entry 0 is the background (the transparent entry when there is alpha); the
  // quantizer's colours follow it, so every index is shifted by one.
  void WritePalette(const TBitmap& whole) {
    const int colours = std::min(1 << Bits(), 255);
    std::vector<TBgrTriple> table(static_cast<std::size_t>(colours));
    quantizer_ = std::make_unique<TColorQuantizer>(whole, table.data(), colours);
    // Interlaced passes go over the rows again: they are mapped once, all of them.
    indices_.emplace(*quantizer_, whole, TIndexBands::ioTopDown, params_.PngInterlaced ? whole.Height() : 0);
    std::vector<png_color> plte(std::size_t(colours) + 1);
    const TBgrTriple bg = params_.PngBackground;
    plte[0] = {bg.Red, bg.Green, bg.Blue};
    for (int i = 0; i < colours; ++i) plte[std::size_t(i) + 1] = {table[i].Red, table[i].Green, table[i].Blue};
    png_set_PLTE(png_, info_, plte.data(), int(plte.size()));
    if (alpha_) {
      png_byte transparent = 0;
      png_set_tRNS(png_, info_, &transparent, 1, nullptr);
    }
  }

  void WriteTwoColours() {
    png_color plte[2];
    for (int i = 0; i < 2; ++i) plte[i] = {twoColours_[i].Red, twoColours_[i].Green, twoColours_[i].Blue};
    png_set_PLTE(png_, info_, plte, 2);
  }

  // bKGD samples are in the file's own depth.
  void WriteBackground() {
    const TBgrTriple bg = params_.PngBackground;
    png_color_16 b{};
    if (monoPalette_)
      b.index = png_byte(NearestPaletteIndex(twoColours_, 2, bg));
    else if (colorType_ == PNG_COLOR_TYPE_PALETTE)
      b.index = png_byte(1 + quantizer_->ColorIndex(bg));
    else if (colorType_ == PNG_COLOR_TYPE_GRAY)
      b.gray = GrayValue(bg.Red, bg.Green, bg.Blue) >= 128 ? 1 : 0;
    else
      b = {0, bg.Red, bg.Green, bg.Blue, 0};
    png_set_bKGD(png_, info_, &b);
  }

  // Interlaced passes each go over every row again.
  void WriteRows(TRowSource& rows, int passes) {
    const std::int32_t width = rows.Layout().Width, height = rows.Layout().Height;
    std::vector<std::uint8_t> row;
    if (colorType_ == PNG_COLOR_TYPE_PALETTE && !monoPalette_) row.resize(std::size_t(width));
    if (colorType_ == PNG_COLOR_TYPE_RGB_ALPHA) row.resize(std::size_t(width) * 4);
    progress_.Begin(std::int64_t(height) * passes);
    for (int pass = 0; pass < passes; ++pass) {
      TRowFeed feed(rows, form_);
      for (TRowBand band = feed.Next(); band.Count > 0; band = feed.Next())
        for (std::int32_t i = 0; i < band.Count; ++i) {
          png_write_row(png_, RowFor(band.Row(i), feed.Position() - band.Count + i, width, row));
          progress_.Step();
          if (progress_.IsAborted()) return;
        }
    }
  }

  png_const_bytep RowFor(const std::uint8_t* in, std::int32_t y, std::int32_t width, std::vector<std::uint8_t>& row) {
    const std::uint8_t* alpha = alpha_ ? alpha_->Row(y) : nullptr;
    if (colorType_ == PNG_COLOR_TYPE_PALETTE && !monoPalette_) {
      const std::uint8_t* indices = indices_->Row(y);
      for (std::int32_t x = 0; x < width; ++x) row[x] = alpha && alpha[x] != 255 ? 0 : std::uint8_t(1 + indices[x]);
      return row.data();
    }
    if (colorType_ == PNG_COLOR_TYPE_RGB_ALPHA) {
      std::uint8_t* out = row.data();
      for (std::int32_t x = 0; x < width; ++x, in += 3, out += 4) {
        out[0] = in[0];
        out[1] = in[1];
        out[2] = in[2];
        out[3] = alpha[x];
      }
      return row.data();
    }
    return in;
  }

  TStream& stream_;
  TImageParams& params_;
  TIOProgress& progress_;
  const TImageMask* alpha_ = nullptr;
  TBitmap converted_;
  bool monoPalette_ = false;   // a 1-bit picture of two colours other than black and white
  TBgrTriple twoColours_[2]{};
  std::unique_ptr<TColorQuantizer> quantizer_;
  std::optional<TIndexBands> indices_;
  png_structp png_ = nullptr;
  png_infop info_ = nullptr;
  int colorType_ = PNG_COLOR_TYPE_RGB;
  TRowForm form_ = rfAnyOrder24;
};

}  // namespace

void WritePngStream(TStream& stream, const TBitmap& bitmap, TImageParams& params, const TImageMask* mask,
                    TIOProgress& progress) {
  TPngWriter(stream, params, progress).Run(bitmap, mask);
}

bool CanWritePngRows(const TRowLayout& layout, const TImageParams& params, const TWriteContext& ctx) {
  return !UsefulAlpha(ctx.Alpha, layout.Width, layout.Height) && !TPngWriter::NeedsWholePicture(layout, params);
}

void WritePngRows(TStream& stream, TRowSource& rows, TImageParams& params, TIOProgress& progress) {
  TPngWriter(stream, params, progress).Run(rows);
}

}  // namespace pictavo
