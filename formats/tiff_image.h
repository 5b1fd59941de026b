#pragma once
// The image a TIFF read decodes: the header, the walk to the wanted directory, and the
// parameters record filled from it. Shared by the whole-raster reader and the row source.
#include <cstdint>
#include <optional>

#include "formats/tiff_dir.h"
#include "formats/tiff_tags.h"
#include "imageio/params.h"
#include "imageio/progress.h"

namespace pictavo {

class TTiffImage {
 public:
  explicit TTiffImage(TStream& stream) : stream_(stream) {}

  // Reads the directory of image params->TiffImageIndex and fills the record from it;
  // imageCount receives the number of directories (with params null only they are
  // counted). False when there are no pixels to decode: the link failed, or the file
  // holds no image at all.
  bool Open(std::int32_t& imageCount, TIOProgress& progress, TImageParams* params);

  const TTiffDirectory& Dir() const { return *dir_; }
  const TTiffInfo& Info() const { return info_; }

 private:
  TStream& stream_;
  std::optional<TTiffDirectory> dir_, exif_;
  TTiffInfo info_;
};

// The LZW decoder a read uses: the record's own, else the process-wide one.
TTiffLzwDecoder TiffLzwDecoderFor(const TImageParams& params);
// Whether the file could hold the image at all: uncompressed and PackBits data cannot
// shrink an image past a fixed ratio, so a small file declaring a huge image is refused
// before the bitmap is allocated.
bool TiffDataPlausible(const TTiffInfo& info, std::int64_t fileSize);

}  // namespace pictavo
