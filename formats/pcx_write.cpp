/*
 * Saves a bitmap as a PCX file. WritePcxStream refuses an empty image or a side above 65535, picks
 * a depth from the parameters and fills a TPcxSource: a bilevel raster with its two colours for
 * depth 1, or a 24-bit raster with a quantizer and palette for depths 4 and 8. The 128-byte header
 * goes out first. Each row then goes out as one plane line per plane through TPcxRowWriter,
 * run-length encoded or raw, and depth 8 adds a palette block after the rows. Write failures are
 * reported through progress, not thrown.
 */
#include "formats/pcx.h"

#include <algorithm>
#include <array>
#include <memory>
#include <optional>
#include <vector>

#include "formats/bilevel.h"
#include "formats/index_bands.h"
#include "formats/quantize.h"

namespace pictavo {

namespace {

constexpr std::int32_t kMaxSide = 65535;

// Depth 1 from BitsPerSample 1; 4 and 8 as asked; every other request (24 bits, or a
// depth PCX has no writer for, such as 5 x 3 after a 16-bit bitmap) writes 24 bits.
int ChooseDepth(const TImageParams& params) {
  if (params.BitsPerSample == 1) return 1;
  // Multiplied in 64 bits so damaged parameters cannot overflow: 4 x 1 gives 4, 8 x 3 gives 24,
  // and 5 x 3 gives 15, which falls to 24.
  const std::int64_t depth = std::int64_t(params.BitsPerSample) * params.SamplesPerPixel;
  return depth == 4 || depth == 8 ? int(depth) : 24;
}

// What the rows are made from: a 1-bit raster with its two colours, or a 24-bit raster with
// the palette of depths 4 and 8.
struct TPcxSource {
  const TBitmap* Raster = nullptr;
  TBitmap Converted;
  std::array<TBgrTriple, 256> Palette{};
  std::unique_ptr<TColorQuantizer> Quantizer;
};

// Raster may end up pointing at the source's own Converted member, so a prepared TPcxSource must
// not be copied or moved. A 1-bit bitmap is widened to 24 bits first, so depth-24 rows and the
// quantizer both read three bytes a pixel.
void PrepareColour(const TBitmap& bitmap, int depth, TPcxSource& src) {
  src.Raster = &bitmap;
  if (bitmap.PixelFormat() == pxMono1) {
    ExpandToRgb24(bitmap, src.Converted);
    src.Raster = &src.Converted;
  }
  if (depth == 4 || depth == 8)
    src.Quantizer = std::make_unique<TColorQuantizer>(*src.Raster, src.Palette.data(), 1 << depth);
}

// Little-endian; only the low 16 bits of v are kept, which is why sides and resolutions are
// bounded before they get here.
void PutU16(std::uint8_t* p, std::int64_t v) {
  p[0] = std::uint8_t(v);
  p[1] = std::uint8_t(v >> 8);
}

void PutRgb(std::uint8_t* p, TBgrTriple c) {
  p[0] = c.Red;
  p[1] = c.Green;
  p[2] = c.Blue;
}

// Bytes of pixel data in each plane line before the padding to an even length.
std::int64_t DataBytesPerLine(int depth, std::int64_t width) {
  switch (depth) {
    // Width 10 gives 2 bytes at depth 1, 5 at depth 4, and 10 for 8-bit indices or for each 24-bit
    // plane.
    case 1: return (width + 7) / 8;
    case 4: return (width + 1) / 2;
    default: return width;
  }
}

std::array<std::uint8_t, 128> MakeHeader(const TImageParams& params, const TPcxSource& src, int depth,
                                         std::int64_t width, std::int64_t height) {
  std::array<std::uint8_t, 128> h{};
  h[0] = 10;
  h[1] = std::uint8_t(params.PcxVersion);
  h[2] = params.PcxCompression != 0 ? 1 : 0;
  h[3] = depth == 4 ? 4 : depth == 1 ? 1 : 8;
  PutU16(&h[8], width - 1);
  PutU16(&h[10], height - 1);
  // A damaged source resolution must not wrap around in the 16-bit fields.
  PutU16(&h[12], std::clamp(params.DpiX, 0, 65535));
  PutU16(&h[14], std::clamp(params.DpiY, 0, 65535));
  if (depth == 1 || depth == 4)
    for (int i = 0; i < (1 << depth); ++i) PutRgb(&h[std::size_t(16 + 3 * i)], src.Palette[std::size_t(i)]);
  h[65] = depth == 24 ? 3 : 1;
  const std::int64_t data = DataBytesPerLine(depth, width);
  PutU16(&h[66], data + (data & 1));
  PutU16(&h[68], depth == 24 ? 0 : 1);
  return h;
}

class TPcxRowWriter {
 public:
  TPcxRowWriter(TStream& stream, TIOProgress& progress, bool encoded, std::int64_t dataBytes)
      : stream_(stream), progress_(progress), encoded_(encoded), dataBytes_(dataBytes),
        out_(std::size_t(2 * dataBytes + 2)) {}

  // One plane line: `dataBytes` bytes from source[offset] on, every `stride`-th byte.
  void Plane(const std::uint8_t* source, std::int64_t stride, std::int64_t offset) {
    std::int64_t n;
    if (encoded_) {
      n = EncodePcxRle(out_.data(), source, dataBytes_, stride, offset);
    } else {
      n = dataBytes_ + (dataBytes_ & 1);
      // Zeroed before the copy: for an odd dataBytes this is the pad byte, and for an even one it
      // is the last data byte, which the loop then overwrites.
      out_[std::size_t(n - 1)] = 0;
      for (std::int64_t i = 0; i < dataBytes_; ++i) out_[std::size_t(i)] = source[offset + i * stride];
    }
    if (!stream_.WriteExact(out_.data(), n)) progress_.Fail("short write");
  }

 private:
  TStream& stream_;
  TIOProgress& progress_;
  bool encoded_;
  std::int64_t dataBytes_;
  std::vector<std::uint8_t> out_;
};

void WriteRows(TStream& stream, TIOProgress& progress, const TPcxSource& src, int depth, bool encoded) {
  const TBitmap& raster = *src.Raster;
  const std::int64_t width = raster.Width();
  TPcxRowWriter out(stream, progress, encoded, DataBytesPerLine(depth, width));
  std::optional<TIndexBands> bands;
  // Bands exist only when PrepareColour made a quantizer, which it does for depths 4 and 8, the
  // only branches below that read them.
  if (src.Quantizer) bands.emplace(*src.Quantizer, raster, TIndexBands::ioTopDown);
  std::vector<std::uint8_t> packed(std::size_t(width + 1));
  progress.Begin(raster.Height());
  for (std::int32_t y = 0; y < raster.Height() && !progress.IsAborted(); ++y) {
    const std::uint8_t* row = raster.RowStart(y);
    if (depth == 1) {
      out.Plane(row, 1, 0);
    } else if (depth == 24) {
      // Three plane lines per row, each with stride 3, taking byte offsets 2, 1 and 0 of every
      // pixel in that order.
      for (int channel = 2; channel >= 0; --channel) out.Plane(row, 3, channel);
    } else if (depth == 8) {
      out.Plane(bands->Row(y), 1, 0);
    } else {
      PackNibbles(bands->Row(y), width, packed.data());
      out.Plane(packed.data(), 1, 0);
    }
    progress.Step();
  }
}

void WritePalette(TStream& stream, const TPcxSource& src, TIOProgress& progress) {
  std::array<std::uint8_t, 769> raw{};
  raw[0] = 0x0C;
  for (int i = 0; i < 256; ++i) PutRgb(&raw[std::size_t(1 + 3 * i)], src.Palette[std::size_t(i)]);
  if (!stream.WriteExact(raw.data(), std::int64_t(raw.size()))) progress.Fail("short write");
}

}  // namespace

void WritePcxStream(TStream& stream, const TBitmap& bitmap, TImageParams& params, TIOProgress& progress,
                    const TWriteContext&) {
  if (bitmap.Empty()) {
    progress.Fail("there is no image to save");
    return;
  }
  if (bitmap.Width() > kMaxSide || bitmap.Height() > kMaxSide) {
    progress.Fail("PCX files cannot hold images wider or taller than 65535 pixels");
    return;
  }
  const int depth = ChooseDepth(params);
  TPcxSource src;
  if (depth == 1)
    src.Raster = &BilevelVersion(bitmap, src.Converted, src.Palette[0], src.Palette[1]);
  else
    PrepareColour(bitmap, depth, src);
  const bool encoded = params.PcxCompression != 0;
  const auto header = MakeHeader(params, src, depth, bitmap.Width(), bitmap.Height());
  if (!stream.WriteExact(header.data(), std::int64_t(header.size()))) {
    progress.Fail("short write");
    return;
  }
  WriteRows(stream, progress, src, depth, encoded);
  // The 256-colour palette follows the rows only at depth 8 and is skipped once the save is
  // aborted; depths 1 and 4 keep theirs in the header.
  if (depth == 8 && !progress.IsAborted()) WritePalette(stream, src, progress);
}

}  // namespace pictavo
