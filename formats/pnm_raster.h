#pragma once
// The binary anymap raster, shared by the whole-raster reader and the row source.
#include <cstdint>
#include <string>
#include <vector>

#include "imageio/params.h"
#include "imageio/progress.h"
#include "imageio/stream.h"

namespace pictavo {

inline constexpr const char* kPnmTruncated = "anymap data ends before the last row";

struct TPnmHeader {
  std::string Magic;
  long long Width = -1;
  long long Height = -1;
  long long MaxValue = -1;

  bool IsBitmap() const { return Magic == "P1" || Magic == "P4"; }
  bool IsAscii() const { return Magic == "P1" || Magic == "P2" || Magic == "P3"; }
  int Samples() const { return Magic == "P3" || Magic == "P6" ? 3 : 1; }
  bool Known() const { return Magic.size() == 2 && Magic[0] == 'P' && Magic[1] >= '1' && Magic[1] <= '6'; }
  int SampleBytes() const { return MaxValue > 255 ? 2 : 1; }
  // The bytes of one row of P4, P5 or P6.
  std::int64_t FileRowBytes() const {
    return Magic == "P4" ? (Width + 7) / 8 : Width * Samples() * SampleBytes();
  }
};

// Maps every sample value of the file to 0..255: Trunc(v / maximum * 255), values past the
// maximum taken as the maximum.
class TSampleScale {
 public:
  explicit TSampleScale(long long maximum) : table_(std::size_t(maximum) + 1) {
    for (long long v = 0; v <= maximum; ++v) table_[std::size_t(v)] = std::uint8_t(v * 255 / maximum);
  }
  std::uint8_t operator()(long long v) const {
    return v < std::int64_t(table_.size()) ? table_[std::size_t(v)] : 255;
  }
 private:
  std::vector<std::uint8_t> table_;
};

// Reads the header into the parameters record; false, with the link failed, when the file
// is no anymap this program reads.
bool ReadPnmHeader(TStream& stream, TImageParams& params, TIOProgress& progress, TPnmHeader& header);
// The least number of raster bytes the data must hold, so that a header promising far more
// than the file carries is refused before anything is allocated; fails the link if not.
bool PnmDataCanHold(TStream& stream, const TPnmHeader& header, TIOProgress& progress);
// One row of P5 or P6 into B,G,R pixels: one or two big-endian bytes a sample, gray copied
// to every channel.
void DecodeBinaryRow(const std::uint8_t* in, std::uint8_t* out, std::int32_t width, const TPnmHeader& header,
                     const TSampleScale& scale);

}  // namespace pictavo
