#include "cli/thumbnail_command.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "cli/load_any.h"
#include "formats/tiff_orientation.h"
#include "imageio/detect.h"
#include "imageio/image_io.h"
#include "processing/image_proc.h"

namespace pictavo {

namespace {

// File managers ask for 128 to 1024; anything past this is a typing error, not a thumbnail.
constexpr std::int32_t kMaxThumbnailSide = 8192;

struct TSize {
  std::int32_t Width, Height;
};

// The size that fits width x height within side x side with its aspect kept; never larger
// than the picture, since an enlarged thumbnail only blurs a small one.
TSize FitWithin(std::int32_t width, std::int32_t height, std::int32_t side) {
  const std::int32_t longest = std::max(width, height);
  if (longest <= side) return {width, height};
  const double scale = double(side) / double(longest);
  return {std::max(1, std::int32_t(std::lround(width * scale))), std::max(1, std::int32_t(std::lround(height * scale)))};
}

// A JPEG is decoded at the smallest DCT scale that still covers the thumbnail, which
// spares most of the decoding of a photograph.
void LoadJpeg(TImageIO& io, const std::string& path, std::int32_t side) {
  io.ReadParamsFromFileOfType(path, ftJpeg);
  if (io.Aborted) return;
  const TSize fit = FitWithin(io.Params.Width, io.Params.Height, side);
  io.Params.JpegScale = 0;
  io.Params.Width = fit.Width;
  io.Params.Height = fit.Height;
  io.LoadFromFileOfType(path, ftJpeg);
}

// A metafile is drawn at the thumbnail's size rather than drawn large and shrunk, so thin
// lines stay visible.
void LoadMetafile(TImageIO& io, const std::string& path, std::int32_t side) {
  std::int32_t width = 0, height = 0;
  bool enhanced = false;
  const TMetafileRenderer& renderer = MetafileRenderer();
  if (!renderer.Measure || !renderer.Measure(path, width, height, enhanced)) {
    io.LoadFromFile(path);  // reports why in the loader's own words
    return;
  }
  // The loader draws one pixel less each way than it is asked for.
  const TSize fit = FitWithin(width - 1, height - 1, side);
  io.LoadMetafile(path, fit.Width + 1, fit.Height + 1);
}

void LoadForThumbnail(TImageIO& io, const std::string& path, std::int32_t side) {
  switch (DetectFileFormat(path, false)) {
    case ftJpeg: return LoadJpeg(io, path, side);
    case ftWmf:
    case ftEmf: return LoadMetafile(io, path, side);
    default: return LoadAny(io, path);
  }
}

void ShrinkAndTurnUpright(THeadlessView& view, TImageIO& io, std::int32_t side) {
  TBitmap& image = view.Image();
  // Gray levels, not a black-and-white stretch, keep a shrunken fax page readable.
  if (image.PixelFormat() != pxRgb24) image.SetPixelFormat(pxRgb24);
  const TSize fit = FitWithin(image.Width(), image.Height(), side);
  if (fit.Width != image.Width() || fit.Height != image.Height()) {
    TImageProc proc;
    proc.SetAttachedView(&view);
    proc.Resample(fit.Width, fit.Height, rfMitchell);
  }
  // The TIFF reader turns its pictures upright itself; a JPEG keeps its EXIF orientation.
  if (io.Params.FileType == ftJpeg) ApplyTiffOrientation(std::uint32_t(io.Params.ExifOrientation), image, &view.AlphaMask());
}

bool ParseSide(const std::string& text, std::int32_t& side) {
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, side);
  return ec == std::errc() && ptr == end && side >= 1 && side <= kMaxThumbnailSide;
}

}  // namespace

int ThumbnailCommand(const std::vector<std::string>& args, std::ostream&, std::ostream& err) {
  std::int32_t side = 0;
  if (args.size() != 4) {
    err << "pictavo-cli: thumbnail needs an input, an output and a size\n";
    return 2;
  }
  if (!ParseSide(args[3], side)) {
    err << "pictavo-cli: thumbnail size must be a whole number from 1 to " << kMaxThumbnailSide << ", got \""
        << args[3] << "\"\n";
    return 2;
  }
  const std::string& in = args[1];
  const std::string& outPath = args[2];
  THeadlessView view;
  TImageIO io;
  io.SetAttachedView(&view);
  LoadForThumbnail(io, in, side);
  if (io.Aborted || view.Image().Empty()) {
    err << "pictavo-cli: " << in << ": " << Reason(io) << "\n";
    return 1;
  }
  ShrinkAndTurnUpright(view, io, side);
  // Eight-bit colour whatever the source was: a thumbnail is for looking at.
  io.Params.BitsPerSample = 8;
  io.Params.SamplesPerPixel = 3;
  io.Params.PngInterlaced = false;
  // The name a file manager passes often has no extension; the thumbnail is PNG anyway.
  io.SaveToFileOfType(outPath, ftPng);
  if (io.Aborted) {
    err << "pictavo-cli: " << outPath << ": " << Reason(io) << "\n";
    return 1;
  }
  return 0;
}

}  // namespace pictavo
