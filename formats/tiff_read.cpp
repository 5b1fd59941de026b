/*
 * Reads TIFF files. TTiffImage::Open checks the header, walks the directory chain to the wanted
 * image, loads that directory and any EXIF directory, and fills the params record. ReadTiffStream
 * then calls DecodeImage, which checks sizes and compression, picks the pixel format, allocates
 * the bitmap and hands over to the pixel reader. Orientation is applied afterwards.
 * CountTiffImages takes the same path without a params record, so only the directories are
 * counted.
 */
#include <limits>

#include "formats/tiff.h"
#include "formats/tiff_dir.h"
#include "formats/tiff_image.h"
#include "formats/tiff_jpeg.h"
#include "formats/tiff_orientation.h"
#include "formats/tiff_read_pixels.h"
#include "formats/tiff_tags.h"

namespace pictavo {

bool TiffDataPlausible(const TTiffInfo& info, std::int64_t fileSize) {
  // Uncompressed data can shrink an image 4 times at most, and PackBits 64 times. Other
  // compressions are not limited. For example, a 1000 x 1000 image of 8-bit RGB is 3,000,000
  // bytes, so uncompressed it needs a file of at least 750,000 bytes.
  const std::int64_t ratio = info.Compression == cmNone ? 4 : info.Compression == cmPackBits ? 64 : 0;
  if (ratio == 0) return true;
  const auto rowBits = CheckedMul(std::int64_t(info.Width) * info.BitsPerSample, info.SamplesPerPixel);
  // CheckedMul yields nothing on overflow, and an overflowing size makes the check fail.
  const auto needed = rowBits ? CheckedMul((*rowBits + 7) / 8, info.Height) : std::nullopt;
  const auto holdable = CheckedMul(fileSize, ratio);
  return needed && holdable && *needed <= *holdable;
}

TTiffLzwDecoder TiffLzwDecoderFor(const TImageParams& params) {
  return params.TiffLzwDecompress ? params.TiffLzwDecompress : ProcessLzwHooks().TiffDecoder;
}

namespace {

void DecodeImage(TStream& stream, const TTiffDirectory& dir, const TTiffInfo& info, const TImageParams& params,
                 TBitmap& bitmap, TImageMask* mask, TIOProgress& progress) {
  // The bitmap is made 1x1 first, so every failure below leaves that size.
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
  const TTiffPixelJob job{stream, dir, info, params.ColorMap, TiffLzwDecoderFor(params), tables, bitmap, mask, progress};
  TPixelFormat format;
  if (!PrepareTiffPixels(job, format)) return;
  // This comes after PrepareTiffPixels and before the allocation, which it exists to prevent.
  if (!TiffDataPlausible(info, stream.Size())) return progress.Fail("the file is far too short for the image it declares");
  // The size is set on a separate bitmap, so the caller's bitmap is replaced only when the
  // allocation succeeds.
  TBitmap sized(0, 0, format);
  if (!sized.SetSize(std::int32_t(info.Width), std::int32_t(info.Height)))
    return progress.Fail("image larger than the 2^28-pixel limit");
  bitmap = std::move(sized);
  if (mask) mask->ResetOpaque(bitmap.Width(), bitmap.Height());
  ReadTiffPixels(job);
}

}  // namespace

bool TTiffImage::Open(std::int32_t& imageCount, TIOProgress& progress, TImageParams* params) {
  imageCount = 0;
  TTiffHeader header;
  std::string headerError;
  if (!ReadTiffHeader(stream_, header, &headerError)) {
    progress.Fail(headerError.empty() ? "not a TIFF file (no byte order mark)" : headerError);
    return false;
  }
  // A chain that starts at offset 0 holds no image. This returns false with imageCount 0 and
  // without failing the progress link.
  if (header.FirstIfd == 0) return false;
  // Index -1, used when there is no params record, makes the walk only count.
  const TTiffChain chain = WalkTiffChain(stream_, header, params ? params->TiffImageIndex : -1);
  imageCount = chain.Count;
  auto fail = [&](const std::string& reason) {
    progress.Fail(reason);
    return false;
  };
  // A damaged directory later in the chain leaves the intact ones before it readable.
  if (!chain.Error.empty() && chain.WantedOffset < 0) return fail(chain.Error);
  // A counting call ends here with imageCount already set; the failure goes to the caller's
  // progress link.
  if (!params) return fail("no image directory was read");
  if (chain.WantedOffset < 0)
    return fail("image " + std::to_string(params->TiffImageIndex) + " is beyond the file's " +
                std::to_string(chain.Count) + " images");

  dir_.emplace(stream_, header.BigEndian, header.Layout);
  if (!dir_->Load(chain.WantedOffset)) return fail("image directory runs past the end of the file");
  exif_.emplace(stream_, header.BigEndian, header.Layout);
  const std::uint32_t exifOffset = dir_->Single(tgExifIfd, 0);
  // An EXIF offset of 0 means there is no EXIF directory.
  const bool hasExif = exifOffset > 0;
  if (hasExif && !exif_->Load(exifOffset)) return fail("EXIF directory runs past the end of the file");

  info_ = ReadTiffInfo(*dir_);
  if (info_.MixedBitsPerSample) return fail("samples of different bit depths are not supported");
  params->TiffImageCount = chain.Count;
  FillTiffParams(*dir_, hasExif ? &*exif_ : nullptr, info_, *params);
  // The params are already filled when this refusal is made.
  if (info_.Compression == cmLzw && !TiffLzwDecoderFor(*params))
    return fail("LZW-compressed image and no LZW decoder installed");
  return true;
}

void ReadTiffStream(TBitmap& bitmap, TStream& stream, std::int32_t& imageCount, TImageMask* mask, bool paramsOnly,
                    TIOProgress& progress, TImageParams* params) {
  TTiffImage image(stream);
  if (!image.Open(imageCount, progress, params) || paramsOnly) return;
  const TTiffInfo& info = image.Info();
  DecodeImage(stream, image.Dir(), info, *params, bitmap, mask, progress);
  // Runs only when the caller asks for it and the decode left a non-empty bitmap.
  if (params->TiffEnableAdjustOrientation && !bitmap.Empty()) ApplyTiffOrientation(info.Orientation, bitmap, mask);
}

std::int32_t CountTiffImages(const std::string& fileName) {
  TFileStream file(fileName, TFileStream::fmOpenRead);
  TLocalProgress progress;
  TBitmap unused;
  std::int32_t count = 0;
  // Null params make Open only count. The failure it reports lands in the local progress.
  ReadTiffStream(unused, file, count, nullptr, true, progress.Link, nullptr);
  return count;
}

}  // namespace pictavo
