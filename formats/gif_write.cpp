#include <algorithm>
#include <memory>
#include <vector>

#include "formats/gif.h"
#include "formats/quantize.h"

namespace pictavo {

namespace {

// The pixels as palette indices with their colour table, made from whichever raster
// the file's depth needs.
struct TGifIndexedImage {
  std::vector<std::uint8_t> Indices;
  std::vector<TBgrTriple> Table;
  std::unique_ptr<TColorQuantizer> Quantizer;

  int IndexOf(TBgrTriple c) const {
    return Quantizer ? Quantizer->ColorIndex(c) : NearestPaletteIndex(Table.data(), 2, c);
  }
};

void IndexMono(const TBitmap& mono, TGifIndexedImage& image) {
  image.Table[1] = {255, 255, 255};
  std::uint8_t* out = image.Indices.data();
  for (std::int32_t y = 0; y < mono.Height(); ++y) {
    const std::uint8_t* row = mono.RowStart(y);
    for (std::int32_t x = 0; x < mono.Width(); ++x) *out++ = (row[x >> 3] >> (7 - (x & 7))) & 1;
  }
}

void IndexColour(const TBitmap& rgb, TGifIndexedImage& image) {
  image.Quantizer = std::make_unique<TColorQuantizer>(rgb, image.Table.data(), int(image.Table.size()));
  image.Quantizer->MapRows(rgb, 0, rgb.Height(), image.Indices.data(), rgb.Width());
}

// One-bit files take a black-and-white raster: a two-colour picture maps exactly, any
// other is dithered. Deeper files take a 24-bit raster.
void MakeIndexedImage(const TBitmap& bitmap, int bits, TGifIndexedImage& image) {
  image.Table.assign(std::size_t(1) << bits, TBgrTriple{});
  image.Indices.resize(std::size_t(std::int64_t(bitmap.Width()) * bitmap.Height()));
  if (bits == 1) {
    if (bitmap.PixelFormat() == pxMono1) return IndexMono(bitmap, image);
    TBitmap mono;
    TBgrTriple first{0, 0, 0}, second{255, 255, 255};
    if (!ReduceToTwoColors(bitmap, mono, first, second)) {
      mono = bitmap;
      DitherToBlackWhite(mono);
    }
    IndexMono(mono, image);
    // A picture of two colours keeps them in its two-entry table.
    image.Table[0] = first;
    image.Table[1] = second;
    return;
  }
  if (bitmap.PixelFormat() == pxRgb24) return IndexColour(bitmap, image);
  TBitmap rgb;
  ExpandToRgb24(bitmap, rgb);
  IndexColour(rgb, image);
}

void PutU16(std::vector<std::uint8_t>& out, std::int32_t v) {
  out.push_back(std::uint8_t(v));
  out.push_back(std::uint8_t(v >> 8));
}

// The signature, the screen descriptor with its global table, the graphic control
// extension and the image descriptor, as one piece.
std::vector<std::uint8_t> FileHead(const TBitmap& bitmap, const TImageParams& params, int bits,
                                   const TGifIndexedImage& image) {
  // Any other signature would make a file no reader accepts, our own included.
  std::string version = params.GifVersion.substr(0, 6);
  if (version != "GIF87a") version = "GIF89a";
  std::vector<std::uint8_t> out(version.begin(), version.end());
  PutU16(out, bitmap.Width());
  PutU16(out, bitmap.Height());
  out.push_back(std::uint8_t(0x80 | ((bits - 1) << 4) | (bits - 1)));
  out.push_back(std::uint8_t(image.IndexOf(params.GifBackground)));
  out.push_back(0);
  for (const TBgrTriple& c : image.Table) out.insert(out.end(), {c.Red, c.Green, c.Blue});
  out.insert(out.end(), {0x21, 0xF9, 0x04, std::uint8_t(0x08 | (params.GifTransparent ? 1 : 0))});
  PutU16(out, params.GifDelayTime);
  out.insert(out.end(), {std::uint8_t(image.IndexOf(params.GifTranspColor)), 0x00, 0x2C});
  PutU16(out, params.GifXPos);
  PutU16(out, params.GifYPos);
  PutU16(out, bitmap.Width());
  PutU16(out, bitmap.Height());
  out.push_back(params.GifInterlaced ? 0x40 : 0);
  return out;
}

}  // namespace

void WriteGifStream(TStream& stream, const TBitmap& bitmap, TImageParams& params, TIOProgress& progress) {
  progress.Report(0);
  if (progress.IsAborted()) return;
  if (bitmap.Empty()) {
    progress.Fail("there is no image to save");
    return;
  }
  if (bitmap.Width() > 0xFFFF || bitmap.Height() > 0xFFFF) {
    progress.Fail("image larger than the 65535-pixel size a GIF file can hold");
    return;
  }
  // Depths past 8 have no meaning in GIF; the nearest one that has is used.
  const int bits = std::clamp(params.BitsPerSample, 1, 8);
  TGifIndexedImage image;
  MakeIndexedImage(bitmap, bits, image);
  progress.Report(30);
  if (progress.IsAborted()) return;
  const std::vector<std::uint8_t> head = FileHead(bitmap, params, bits, image);
  if (!stream.WriteExact(head.data(), std::int64_t(head.size()))) progress.Fail("could not write the GIF file");
  progress.Report(70);
  if (progress.IsAborted()) return;
  const TGifLzwEncoder encoder = params.GifLzwCompressor ? params.GifLzwCompressor : ProcessLzwHooks().GifEncoder;
  if (!encoder) {
    progress.Fail("no GIF encoder is installed");
    return;
  }
  encoder(stream, bitmap.Height(), bitmap.Width(), params.GifInterlaced, image.Indices.data(), bits);
  image = TGifIndexedImage{};
  if (!stream.WriteByte(0x3B)) {
    progress.Fail("could not write the GIF file");
    return;
  }
  progress.Report(100);
}

}  // namespace pictavo
