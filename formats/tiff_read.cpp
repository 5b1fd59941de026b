#include <limits>

#include "formats/tiff.h"
#include "formats/tiff_dir.h"
#include "formats/tiff_jpeg.h"
#include "formats/tiff_orientation.h"
#include "formats/tiff_read_pixels.h"
#include "formats/tiff_tags.h"

namespace pictavo {

namespace {

// Whether the file could hold the image at all: uncompressed and PackBits data cannot
// shrink an image past a fixed ratio, so a small file declaring a huge image is refused
// before the bitmap is allocated.
bool PlausibleDataSize(const TTiffInfo& info, std::int64_t fileSize) {
  const std::int64_t ratio = info.Compression == cmNone ? 4 : info.Compression == cmPackBits ? 64 : 0;
  if (ratio == 0) return true;
  const auto rowBits = CheckedMul(std::int64_t(info.Width) * info.BitsPerSample, info.SamplesPerPixel);
  const auto needed = rowBits ? CheckedMul((*rowBits + 7) / 8, info.Height) : std::nullopt;
  const auto holdable = CheckedMul(fileSize, ratio);
  return needed && holdable && *needed <= *holdable;
}

TTiffLzwDecoder ChooseLzwDecoder(const TImageParams& params) {
  return params.TiffLzwDecompress ? params.TiffLzwDecompress : ProcessLzwHooks().TiffDecoder;
}

void DecodeImage(TStream& stream, const TTiffDirectory& dir, const TTiffInfo& info, const TImageParams& params,
                 TBitmap& bitmap, TImageMask* mask, TIOProgress& progress) {
  bitmap.SetSize(1, 1);
  // An interchange-format JPEG carries its own size: camera thumbnails give no width or
  // height tags at all.
  if (info.Compression == cmOldJpeg) {
    ReadTiffOldJpeg(stream, info, bitmap, progress);
    if (mask) mask->ResetOpaque(bitmap.Width(), bitmap.Height());
    return;
  }
  if (info.Width == 0 || info.Height == 0) return progress.Fail("the image has no width or height");
  if (!DimensionsAllowed(info.Width, info.Height)) return progress.Fail("image larger than the 2^28-pixel limit");
  std::vector<std::uint8_t> tables;
  if (!dir.Bytes(tgJpegTables, tables)) return progress.Fail("JPEG tables lie past the end of the file");
  const TTiffPixelJob job{stream, dir, info, params.ColorMap, ChooseLzwDecoder(params), tables, bitmap, mask, progress};
  TPixelFormat format;
  if (!PrepareTiffPixels(job, format)) return;
  if (!PlausibleDataSize(info, stream.Size())) return progress.Fail("the file is far too short for the image it declares");
  TBitmap sized(0, 0, format);
  if (!sized.SetSize(std::int32_t(info.Width), std::int32_t(info.Height)))
    return progress.Fail("image larger than the 2^28-pixel limit");
  bitmap = std::move(sized);
  if (mask) mask->ResetOpaque(bitmap.Width(), bitmap.Height());
  ReadTiffPixels(job);
}

}  // namespace

void ReadTiffStream(TBitmap& bitmap, TStream& stream, std::int32_t& imageCount, TImageMask* mask, bool paramsOnly,
                    TIOProgress& progress, TImageParams* params) {
  imageCount = 0;
  TTiffHeader header;
  std::string headerError;
  if (!ReadTiffHeader(stream, header, &headerError))
    return progress.Fail(headerError.empty() ? "not a TIFF file (no byte order mark)" : headerError);
  if (header.FirstIfd == 0) return;
  const TTiffChain chain = WalkTiffChain(stream, header, params ? params->TiffImageIndex : -1);
  imageCount = chain.Count;
  // A damaged directory later in the chain leaves the intact ones before it readable.
  if (!chain.Error.empty() && chain.WantedOffset < 0) return progress.Fail(chain.Error);
  if (!params) return progress.Fail("no image directory was read");
  if (chain.WantedOffset < 0)
    return progress.Fail("image " + std::to_string(params->TiffImageIndex) + " is beyond the file's " +
                         std::to_string(chain.Count) + " images");

  TTiffDirectory dir(stream, header.BigEndian, header.Layout);
  if (!dir.Load(chain.WantedOffset)) return progress.Fail("image directory runs past the end of the file");
  TTiffDirectory exif(stream, header.BigEndian, header.Layout);
  const std::uint32_t exifOffset = dir.Single(tgExifIfd, 0);
  const bool hasExif = exifOffset > 0;
  if (hasExif && !exif.Load(exifOffset)) return progress.Fail("EXIF directory runs past the end of the file");

  const TTiffInfo info = ReadTiffInfo(dir);
  if (info.MixedBitsPerSample) return progress.Fail("samples of different bit depths are not supported");
  params->TiffImageCount = chain.Count;
  FillTiffParams(dir, hasExif ? &exif : nullptr, info, *params);
  if (info.Compression == cmLzw && !ChooseLzwDecoder(*params))
    return progress.Fail("LZW-compressed image and no LZW decoder installed");
  if (paramsOnly) return;

  DecodeImage(stream, dir, info, *params, bitmap, mask, progress);
  if (params->TiffEnableAdjustOrientation && !bitmap.Empty()) ApplyTiffOrientation(info.Orientation, bitmap, mask);
}

std::int32_t CountTiffImages(const std::string& fileName) {
  TFileStream file(fileName, TFileStream::fmOpenRead);
  TLocalProgress progress;
  TBitmap unused;
  std::int32_t count = 0;
  ReadTiffStream(unused, file, count, nullptr, true, progress.Link, nullptr);
  return count;
}

}  // namespace pictavo
