/*
 * Sizes a page's pixel buffer and turns the finished page into TWAIN image info and a packed DIB
 * in a block from MemAlloc. Allocate must run first, because it sets Width, Height, BitsPerPixel
 * and RowBytes, which Row, Info and ToDib all read.
 */
#include "platform/twain/scanned_page.h"

#include <cmath>
#include <cstring>

#include "platform/twain/twain_values.h"

namespace pictavo::twain {

namespace {

void PutLe16(std::uint8_t* p, std::uint16_t v) { std::memcpy(p, &v, 2); }
void PutLe32(std::uint8_t* p, std::uint32_t v) { std::memcpy(p, &v, 4); }

}  // namespace

bool TScannedPage::Allocate(std::int32_t width, std::int32_t height, int bitsPerPixel) {
  // The product is taken in 64 bits so the 2^28 limit can be checked without int overflow; 20000 ×
  // 20000 = 4×10^8 is refused.
  if (width <= 0 || height <= 0 || std::int64_t(width) * height > kMaxPagePixels) return false;
  Width = width;
  Height = height;
  BitsPerPixel = bitsPerPixel;
  // Rows are rounded up to whole bytes, so 10 pixels at 1 bit take 2 bytes.
  RowBytes = (std::size_t(width) * bitsPerPixel + 7) / 8;
  Pixels.assign(RowBytes * std::size_t(height), 0);
  return true;
}

TW_IMAGEINFO TScannedPage::Info() const {
  TW_IMAGEINFO info{};
  info.XResolution = DoubleToFix32(XResolution);
  info.YResolution = DoubleToFix32(YResolution);
  info.ImageWidth = Width;
  info.ImageLength = Height;
  const bool colour = BitsPerPixel == 24;
  info.SamplesPerPixel = colour ? 3 : 1;
  // A colour page is three 8-bit samples; a 1-bit or 8-bit page is one sample of that depth.
  for (int i = 0; i < info.SamplesPerPixel; ++i) info.BitsPerSample[i] = TW_INT16(colour ? 8 : BitsPerPixel);
  info.BitsPerPixel = TW_INT16(BitsPerPixel);
  info.Planar = 0;
  info.PixelType = TW_INT16(colour ? TWPT_RGB : BitsPerPixel == 1 ? TWPT_BW : TWPT_GRAY);
  info.Compression = TWCP_NONE;
  return info;
}

TW_HANDLE TScannedPage::ToDib() const {
  const int colours = BitsPerPixel == 24 ? 0 : 1 << BitsPerPixel;
  // DIB rows are padded to 4 bytes: 10 pixels at 24 bits need 30 bytes and are stored in 32.
  const std::size_t stride = (std::size_t(Width) * BitsPerPixel + 31) / 32 * 4;
  const std::size_t header = 40 + std::size_t(colours) * 4;
  TW_HANDLE h = MemAlloc(header + stride * std::size_t(Height));
  if (!h) return nullptr;
  auto* dib = static_cast<std::uint8_t*>(MemLock(h));
  PutLe32(dib, 40);
  PutLe32(dib + 4, std::uint32_t(Width));
  PutLe32(dib + 8, std::uint32_t(Height));
  PutLe16(dib + 12, 1);
  PutLe16(dib + 14, std::uint16_t(BitsPerPixel));
  PutLe32(dib + 20, std::uint32_t(stride * std::size_t(Height)));
  // Dots per inch become pixels per metre: 300 / 0.0254 rounds to 11811.
  PutLe32(dib + 24, std::uint32_t(std::lround(XResolution / 0.0254)));
  PutLe32(dib + 28, std::uint32_t(std::lround(YResolution / 0.0254)));
  PutLe32(dib + 32, std::uint32_t(colours));
  for (int i = 0; i < colours; ++i) {
    // Palette entries spread evenly from black to white. For 1 bit they are 0 and 255, so a set
    // bit is white; for 8 bits, entry i is gray i.
    const auto g = std::uint8_t(i * 255 / (colours - 1));
    std::uint8_t* entry = dib + 40 + i * 4;
    entry[0] = entry[1] = entry[2] = g;
  }
  for (std::int32_t y = 0; y < Height; ++y) {
    // Rows are written bottom-up, as a positive DIB height requires.
    std::uint8_t* out = dib + header + std::size_t(Height - 1 - y) * stride;
    const std::uint8_t* in = Row(y);
    if (BitsPerPixel != 24) {
      std::memcpy(out, in, RowBytes);
      continue;
    }
    for (std::int32_t x = 0; x < Width; ++x) {
      // R,G,B becomes the DIB's B,G,R.
      out[x * 3] = in[x * 3 + 2];
      out[x * 3 + 1] = in[x * 3 + 1];
      out[x * 3 + 2] = in[x * 3];
    }
  }
  return h;
}

}  // namespace pictavo::twain
