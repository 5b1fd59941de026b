#pragma once
// The image data of a non-interlaced PNG taken straight from the bytes of a stream held
// in memory, inflated in one piece and unfiltered: several times faster than feeding the
// library's row reader. Only a file without a flaw takes this way; anything unusual is
// left to the library, which then reads the same bytes and judges them as it always has.
#include <cstdint>
#include "imageio/pixel_buffer.h"
#include "imageio/stream.h"

namespace pictavo {

struct TPngImageShape {
  std::int64_t RowBytes = 0;
  std::int32_t Height = 0;
  int PixelBytes = 1;
};

// The unfiltered rows, each after its filter-type byte (RowBytes + 1 apart), with 16 bytes
// of slack after the last; empty when the data are left to the library. The stream must stand just past the first IDAT chunk's type,
// where the library leaves it after reading the header chunks; on success it stands past
// IEND. Nothing where the stream is not in memory, the data would exceed `maxBytes` inflated,
// or anything is off: a CRC, the zlib stream or its check, more or less data than the
// image needs, a filter type, a chunk after the data other than an intact ancillary one,
// a missing IEND, no memory for it. The position is then unspecified.
TPixelBuffer ReadPngImageData(TStream& stream, const TPngImageShape& shape,
                                                 std::int64_t maxBytes);

}  // namespace pictavo
