/*
 * Turns the frames a SANE scan returned into one TScannedPage. AssembleFrames first decides where
 * each output channel comes from: one gray frame, one RGB frame with three interleaved channels,
 * or separate red, green and blue frames in any order. It checks that every frame's depth and
 * buffer fit its width and lines, then allocates the page at 1, 8 or 24 bits. Copying goes sample
 * by sample through Sample, which scales each sample to 8 bits, and Put, which writes it into the
 * page's pixel layout.
 */
#include "platform/twain/sane_frames.h"

#include <cstring>
#include <sane/sane.h>

namespace pictavo::twain {

namespace {

// One sample as 8 bits, by depth.
std::uint8_t Sample(const std::uint8_t* line, int depth, std::int64_t index) {
  switch (depth) {
    // Bits are read most significant first; a set bit gives 0 and a clear bit 255.
    case 1: return (line[index / 8] & (0x80 >> (index % 8))) ? 0 : 255;
    case 16: {
      std::uint16_t v;
      std::memcpy(&v, line + index * 2, 2);
      // Keeps the high byte of a native-order sample, so 0xABCD becomes 0xAB.
      return std::uint8_t(v >> 8);
    }
    default: return line[index];
  }
}

bool Fits(const TSaneFrame& f, int channels) {
  if (f.Depth != 1 && f.Depth != 8 && f.Depth != 16) return false;
  const std::int64_t bits = std::int64_t(f.PixelsPerLine) * channels * f.Depth;
  // A 100-pixel, 8-bit RGB line needs at least 300 bytes, and the data must hold BytesPerLine
  // times Lines bytes.
  return f.PixelsPerLine > 0 && f.Lines > 0 && (bits + 7) / 8 <= f.BytesPerLine &&
         std::int64_t(f.BytesPerLine) * f.Lines <= std::int64_t(f.Data.size());
}

// Where each output channel (R, G, B) comes from: a frame and the channel within it.
struct TSource {
  const TSaneFrame* Frame;
  int Channels;
  int Channel;
};

void Put(TScannedPage& page, std::int32_t x, std::int32_t y, int c, std::uint8_t v) {
  std::uint8_t* row = page.Row(y);
  if (page.BitsPerPixel == 24) row[x * 3 + c] = v;
  else if (page.BitsPerPixel == 8) row[x] = v;
  else if (v) row[x / 8] |= std::uint8_t(0x80 >> (x % 8));
}

}  // namespace

bool AssembleFrames(const std::vector<TSaneFrame>& frames, TScannedPage& page) {
  if (frames.empty()) return false;
  std::vector<TSource> sources;
  const TSaneFrame& first = frames.front();
  if (first.Format == SANE_FRAME_GRAY) sources = {{&first, 1, 0}};
  else if (first.Format == SANE_FRAME_RGB) sources = {{&first, 3, 0}, {&first, 3, 1}, {&first, 3, 2}};
  else
    for (int colour : {SANE_FRAME_RED, SANE_FRAME_GREEN, SANE_FRAME_BLUE})
      for (const TSaneFrame& f : frames)
        if (f.Format == colour) {
          sources.push_back({&f, 1, 0});
          // Only the first frame of each colour is used; later duplicates are ignored.
          break;
        }
  // A missing colour frame leaves fewer than three sources and the page is refused.
  if (sources.size() != 1 && sources.size() != 3) return false;
  for (const TSource& s : sources)
    if (!Fits(*s.Frame, s.Channels) || s.Frame->PixelsPerLine != first.PixelsPerLine ||
        s.Frame->Lines != sources[0].Frame->Lines)
      return false;
  // Gray at depth 1 stays 1-bit; colour is always 24-bit, even from 1-bit frames.
  const int bits = sources.size() == 3 ? 24 : first.Depth == 1 ? 1 : 8;
  if (!page.Allocate(first.PixelsPerLine, sources[0].Frame->Lines, bits)) return false;
  for (std::int32_t y = 0; y < page.Height; ++y)
    for (int c = 0; c < int(sources.size()); ++c) {
      const TSource& s = sources[std::size_t(c)];
      const std::uint8_t* line = s.Frame->Data.data() + std::size_t(y) * std::size_t(s.Frame->BytesPerLine);
      for (std::int32_t x = 0; x < page.Width; ++x)
        Put(page, x, y, c, Sample(line, s.Frame->Depth, std::int64_t(x) * s.Channels + s.Channel));
    }
  return true;
}

}  // namespace pictavo::twain
