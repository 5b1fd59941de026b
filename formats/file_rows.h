#pragma once
// The rows of an uncompressed raster as they lie in a file: handed out in place where the
// stream holds the file in memory, read into a buffer otherwise. Any row can be asked for,
// so the sources built on this are random access.
#include <cstdint>
#include <vector>

#include "imageio/progress.h"
#include "imageio/row_source.h"
#include "imageio/stream.h"

namespace pictavo {

class TFileRows {
 public:
  // `height` rows of `rowBytes` bytes each from `start`, the picture's last row first when
  // `bottomUp`. A file that ends early fails the link with `truncated`.
  TFileRows(TStream& stream, std::int64_t start, std::int64_t rowBytes, std::int32_t height, bool bottomUp,
            TIOProgress& progress, const char* truncated)
      : stream_(stream), start_(start), rowBytes_(rowBytes), height_(height), bottomUp_(bottomUp),
        progress_(progress), truncated_(truncated) {}

  // The picture's rows [y, y + count), top-down, with the file's stride (negative for a
  // bottom-up file); rows past the file's end are zero.
  TRowBand Rows(std::int32_t y, std::int32_t count);

 private:
  TStream& stream_;
  std::int64_t start_, rowBytes_;
  std::int32_t height_;
  bool bottomUp_;
  TIOProgress& progress_;
  const char* truncated_;
  std::vector<std::uint8_t> buffer_;
};

}  // namespace pictavo
