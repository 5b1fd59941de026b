#include "formats/jpeg.h"

#include "formats/install.h"
#include "imageio/codec_table.h"

namespace pictavo {

std::int64_t FindJpegStart(TStream& stream) {
  TPositionKeeper keep(stream);
  const std::int64_t start = stream.Position();
  std::uint8_t window[102] = {};
  const std::int64_t got = stream.Read(window, sizeof window);
  for (std::int64_t k = 0; k + 2 < got && k < 100; ++k)
    if (window[k] == 0xFF && window[k + 1] == 0xD8 && window[k + 2] == 0xFF) return start + k;
  return -1;
}


namespace {
bool HasJpegStart(TStream& s) { return FindJpegStart(s) >= 0; }
}  // namespace

void InstallJpegCodecs() { InstallFormatCodec(ftJpeg, {nullptr, nullptr, HasJpegStart}); }

}  // namespace pictavo
