// The TIFF reader over arbitrary bytes: the first byte picks the image index, whether an
// alpha mask is attached and the row source's band height; the rest is the file. The row
// source reads the same image and must hand out the whole reader's rows.
#include <cstdint>
#include <cstdlib>

#include "formats/install.h"
#include "formats/tiff.h"
#include "row_source_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool installed = (pictavo::InstallTiffLzwHooks(), true);
  (void)installed;
  if (size < 1) return 0;
  pictavo::TByteSpanStream stream(data + 1, std::int64_t(size - 1));
  pictavo::TBitmap bitmap;
  pictavo::TImageParams params;
  params.TiffImageIndex = data[0] & 3;
  pictavo::TImageMask mask;
  pictavo::TLocalProgress progress;
  std::int32_t count = 0;
  pictavo::ReadTiffStream(bitmap, stream, count, (data[0] & 4) ? &mask : nullptr, false, progress.Link, &params);
  if (count < 0) std::abort();
  pictavo::TImageParams rowParams;
  rowParams.TiffImageIndex = params.TiffImageIndex;
  auto open = [&](pictavo::TStream& s, pictavo::TIOProgress& link) {
    return pictavo::OpenTiffRowSource(s, rowParams, (data[0] & 4) ? &mask : nullptr, link);
  };
  pictavo::fuzz::ReadRowsThrough(open, data + 1, size - 1, data[0] >> 3, progress.Aborted ? nullptr : &bitmap);
  return 0;
}
