/*
 * Checks that the stream can still hold a binary anymap's raster and decodes its rows into B,G,R
 * pixels.
 */
#include "formats/pnm_raster.h"

namespace pictavo {

namespace {

std::int64_t LeastRasterBytes(const TPnmHeader& h) {
  // P4 rows are padded to whole bytes: width 10, height 3 needs 2 × 3 = 6 bytes.
  if (h.Magic == "P4") return (h.Width + 7) / 8 * h.Height;
  const std::int64_t pixels = h.Width * h.Height;
  // An ASCII sample counts as one byte, the fewest a decimal sample can take.
  return pixels * h.Samples() * (h.IsAscii() ? 1 : h.SampleBytes());
}

}  // namespace

bool PnmDataCanHold(TStream& stream, const TPnmHeader& h, TIOProgress& progress) {
  if (LeastRasterBytes(h) <= stream.Remaining()) return true;
  progress.Fail(kPnmTruncated);
  return false;
}

void DecodeBinaryRow(const std::uint8_t* in, std::uint8_t* out, std::int32_t width, const TPnmHeader& h,
                     const TSampleScale& scale) {
  const int samples = h.Samples(), sampleBytes = h.SampleBytes();
  const std::size_t perPixel = std::size_t(samples * sampleBytes);
  for (std::int32_t x = 0; x < width; ++x, in += perPixel, out += 3) {
    std::uint8_t rgb[3];
    for (int s = 0; s < samples; ++s) {
      // Two-byte samples are big-endian: bytes 0x01 0x00 give 256.
      const unsigned v = sampleBytes == 2 ? unsigned(in[2 * s] << 8 | in[2 * s + 1]) : in[s];
      rgb[s] = scale(v);
    }
    if (samples == 1) rgb[1] = rgb[2] = rgb[0];
    // Samples arrive as R,G,B and are stored reversed.
    out[0] = rgb[2];
    out[1] = rgb[1];
    out[2] = rgb[0];
  }
}

}  // namespace pictavo
