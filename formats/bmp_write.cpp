// Writing Windows bitmap files at 1, 4, 8 or 24 bits, optionally run-length encoded.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "formats/bmp.h"
#include "formats/bmp_layout.h"
#include "formats/index_bands.h"
#include "formats/quantize.h"
#include "formats/rgb_swap.h"

namespace pictavo {

namespace {

int DepthFor(const TImageParams& params) {
  if (params.BitsPerSample == 1) return 1;
  if (params.BitsPerSample == 4) return 4;
  // A 16-bit file read back with 5 bits on three samples is written at 24 bits, as are all other
  // multi-sample images.
  return params.SamplesPerPixel == 1 ? 8 : 24;
}

int HeaderSizeFor(const TImageParams& params) {
  // Reverses the reader's BmpVersion: 2 is the core header, 3 the 64-byte one, and anything else
  // the 40-byte one.
  if (params.BmpVersion == 2) return kBmpCoreHeaderSize;
  return params.BmpVersion == 3 ? kBmpOs2HeaderSize : kBmpInfoHeaderSize;
}

// Tracks the stream position of the file and stops at the first short write.
class TBmpSink {
 public:
  TBmpSink(TStream& stream, TIOProgress& progress) : stream_(stream), progress_(progress) {}
  bool Put(const void* data, std::int64_t count) {
    // An abort stops writing without failing the link; only a short write fails it.
    if (progress_.IsAborted()) return false;
    if (stream_.WriteExact(data, count)) return true;
    progress_.Fail("short write: the bitmap could not be written completely");
    return false;
  }
  // Before each row: report and tell whether to go on.
  bool NextRow(std::int32_t rowsDone, std::int32_t height) {
    if (progress_.Handler) progress_.Report(int(std::trunc(double(rowsDone) * 100.0 / height)));
    return !progress_.IsAborted();
  }
  TStream& Stream() { return stream_; }

 private:
  TStream& stream_;
  TIOProgress& progress_;
};

std::vector<std::uint8_t> InfoHeader(std::int32_t width, std::int32_t height, const TImageParams& params, int bits,
                                     int size) {
  std::vector<std::uint8_t> h(std::size_t(size), 0);
  PutU32LE(h.data(), std::uint32_t(size));
  if (size == kBmpCoreHeaderSize) {
    PutU16LE(h.data() + 4, std::uint32_t(width));
    // Width and height are 16-bit here, which WriteBmpFile checks. The bit count at offset 10 is
    // filled in later.
    PutU16LE(h.data() + 6, std::uint32_t(height));
    PutU16LE(h.data() + 8, 1);
    return h;
  }
  const bool rle = params.BmpCompression == 1;
  PutU32LE(h.data() + 4, std::uint32_t(width));
  // A positive height marks bottom-up rows, the order every writer here uses.
  PutU32LE(h.data() + 8, std::uint32_t(height));
  PutU16LE(h.data() + 12, 1);
  // Run-length codes are set only for 4 and 8 bits; a 1- or 24-bit picture with BmpCompression 1
  // is stored plain.
  PutU32LE(h.data() + 16, rle && bits == 4 ? bcRle4 : rle && bits == 8 ? bcRle8 : bcNone);
  PutU32LE(h.data() + 24, std::uint32_t(PixelsPerMetreFromDpi(params.DpiX)));
  PutU32LE(h.data() + 28, std::uint32_t(PixelsPerMetreFromDpi(params.DpiY)));
  // ColorsUsed is the full table for indexed depths and 0 for 24 bits. The image size at offset 20
  // and the bit count are patched after the pixels are written.
  PutU32LE(h.data() + 32, bits <= 8 ? 1u << bits : 0);
  PutU32LE(h.data() + 36, 1u << bits);
  return h;
}

bool WritePalette(TBmpSink& sink, const std::vector<TBgrTriple>& palette, bool core) {
  std::vector<std::uint8_t> raw;
  for (const TBgrTriple& c : palette) {
    raw.insert(raw.end(), {c.Blue, c.Green, c.Red});
    // Core headers use three-byte entries; the others add a zero fourth byte.
    if (!core) raw.push_back(0);
  }
  return sink.Put(raw.data(), std::int64_t(raw.size()));
}

// Writes 1- or 24-bit rows, the picture's last row first, in bands of one write each;
// a bitmap file's own rows, already in this order and padding, go out untouched.
void WriteRasterRows(TBmpSink& sink, TRowSource& rows) {
  constexpr std::int64_t kBandBytes = 256 * 1024;
  const TRowLayout& layout = rows.Layout();
  const std::int32_t height = layout.Height;
  const std::int64_t rowBytes = layout.RowBytes();
  const std::int64_t padded = PaddedRowBytes(layout.Width, BitsPerPixel(layout.Format));
  // Rows a band is 256 KiB over the padded row length, at least 1 and at most the height, so
  // 3000-byte rows give 87.
  const std::int32_t band = std::int32_t(std::clamp<std::int64_t>(kBandBytes / padded, 1, height));
  const bool keepPadding = rows.KeepsRowPadding() && !layout.RgbOrder;
  std::vector<std::uint8_t> lines;
  for (std::int32_t done = 0; done < height;) {
    const std::int32_t count = std::min(band, height - done);
    // The band asked for is the lowest rows not yet written, and they go out last row first.
    const TRowBand in = rows.Rows(height - done - count, count);
    const std::uint8_t* block = in.Row(count - 1);
    // When the band's stride is minus the padded length, its rows run upward in memory from its
    // last row at file padding, so the block from Row(count - 1) goes out whole. Otherwise the
    // rows are copied in reverse into a zeroed buffer, swapping red and blue for RGB-ordered
    // sources.
    if (!keepPadding || in.Stride != -padded) {
      lines.assign(std::size_t(padded * count), 0);
      for (std::int32_t k = 0; k < count; ++k) {
        const std::uint8_t* row = in.Row(count - 1 - k);
        std::uint8_t* to = lines.data() + padded * k;
        if (layout.RgbOrder)
          SwapRedBlue(row, to, std::size_t(layout.Width));
        else
          std::memcpy(to, row, std::size_t(keepPadding ? padded : rowBytes));
      }
      block = lines.data();
    }
    // Progress is reported for each row of the band before the band's single write.
    for (std::int32_t k = 0; k < count; ++k, ++done)
      if (!sink.NextRow(done, height)) return;
    if (!sink.Put(block, padded * count)) return;
  }
}

void WriteIndexedRows(TBmpSink& sink, const TBitmap& raster, const TColorQuantizer& quantizer, int bits, bool rle) {
  const std::int32_t width = raster.Width(), height = raster.Height();
  TIndexBands bands(quantizer, raster, TIndexBands::ioBottomUp);
  // RLE rows need a buffer for the worst case. Plain rows are padded, and the zeroed buffer
  // supplies the padding bytes.
  const std::int64_t outBytes = rle ? MaxRleRowBytes(width) : PaddedRowBytes(width, bits);
  std::vector<std::uint8_t> out(std::size_t(outBytes), 0);
  for (std::int32_t i = 0; i < height; ++i) {
    if (!sink.NextRow(i, height)) return;
    const std::uint8_t* indices = bands.Row(height - 1 - i);
    std::int64_t n = outBytes;
    if (rle)
      n = bits == 8 ? EncodeRle8Row(indices, width, out.data()) : EncodeRle4Row(indices, width, out.data());
    else if (bits == 8)
      std::memcpy(out.data(), indices, std::size_t(width));
    else
      PackNibbles(indices, width, out.data());
    if (!sink.Put(out.data(), n)) return;
  }
  static const std::uint8_t kEndOfBitmap[2] = {0, 1};
  // After the per-row end-of-line codes, 0,1 ends the bitmap.
  if (rle) sink.Put(kEndOfBitmap, 2);
}

void WriteIndexed(TBmpSink& sink, const TBitmap& bitmap, TImageParams& params, int bits, bool core,
                  std::int64_t& pixelStart) {
  TBitmap expanded;
  const TBitmap* raster = &bitmap;
  if (bitmap.PixelFormat() == pxMono1) {
    // 1-bit pictures are widened so the quantizer is given a 24-bit raster.
    ExpandToRgb24(bitmap, expanded);
    raster = &expanded;
  }
  params.ColorMap.assign(std::size_t(1) << bits, TBgrTriple{});
  // The quantizer gets the map's storage and its 2^bits size before the table is written; the
  // pixels start right after the table.
  const TColorQuantizer quantizer(*raster, params.ColorMap.data(), 1 << bits);
  if (!WritePalette(sink, params.ColorMap, core)) return;
  pixelStart = sink.Stream().Position();
  // The core header has no compression field, so core files are never run-length encoded.
  WriteIndexedRows(sink, *raster, quantizer, bits, params.BmpCompression == 1 && !core);
}

void WriteMono(TBmpSink& sink, const TBitmap& bitmap, TImageParams& params, bool core, std::int64_t& pixelStart) {
  TBitmap mono;
  const TBitmap* raster = &bitmap;
  params.ColorMap = {TBgrTriple{0, 0, 0}, TBgrTriple{255, 255, 255}};
  if (bitmap.PixelFormat() != pxMono1) {
    TBgrTriple first, second;
    // When ReduceToTwoColors succeeds, its two colours become the palette; otherwise the picture
    // is dithered to black and white under the default palette.
    if (ReduceToTwoColors(bitmap, mono, first, second)) {
      params.ColorMap = {first, second};
    } else {
      mono = bitmap;
      DitherToBlackWhite(mono);
    }
    raster = &mono;
  }
  if (!WritePalette(sink, params.ColorMap, core)) return;
  pixelStart = sink.Stream().Position();
  TBitmapRows rows(*raster);
  WriteRasterRows(sink, rows);
}

void WriteTrueColour(TBmpSink& sink, const TBitmap& bitmap, std::int64_t& pixelStart) {
  TBitmap expanded;
  const TBitmap* raster = &bitmap;
  if (bitmap.PixelFormat() == pxMono1) {
    ExpandToRgb24(bitmap, expanded);
    raster = &expanded;
  }
  pixelStart = sink.Stream().Position();
  TBitmapRows rows(*raster);
  WriteRasterRows(sink, rows);
}

// The headers, then `body` (the colour table and the pixels; it sets where the pixels
// start), then the headers again with the sizes known.
template <class Body>
void WriteBmpFile(TStream& stream, std::int32_t width, std::int32_t height, TImageParams& params,
                  TIOProgress& progress, Body body) {
  const int bits = DepthFor(params);
  const int headerSize = HeaderSizeFor(params);
  const bool core = headerSize == kBmpCoreHeaderSize;
  // The core header stores each side in 16 bits.
  if (core && (width > 0xFFFF || height > 0xFFFF))
    return progress.Fail("the image is too large for an OS/2 1.x bitmap header (at most 65535 pixels a side)");

  TBmpSink sink(stream, progress);
  const std::int64_t start = stream.Position();
  std::uint8_t fileHeader[kBmpFileHeaderSize] = {'B', 'M'};
  std::vector<std::uint8_t> info = InfoHeader(width, height, params, bits, headerSize);
  // The headers go out first with the sizes and bit count unset, reserving their space.
  if (!sink.Put(fileHeader, sizeof fileHeader) || !sink.Put(info.data(), std::int64_t(info.size()))) return;

  std::int64_t pixelStart = 0;
  body(sink, bits, core, pixelStart);
  // An abort leaves the headers as first written.
  if (progress.IsAborted()) return;

  const std::int64_t end = stream.Position();
  // The sizes and the pixel offset count from the file header's own position, so a bitmap embedded
  // in a longer stream is self-consistent.
  PutU32LE(fileHeader + 2, std::uint32_t(end - start));
  PutU32LE(fileHeader + 10, std::uint32_t(pixelStart - start));
  PutU16LE(info.data() + (core ? 10 : 14), std::uint32_t(bits));
  if (!core) PutU32LE(info.data() + 20, std::uint32_t(end - pixelStart));
  stream.Seek(start);
  if (sink.Put(fileHeader, sizeof fileHeader)) sink.Put(info.data(), std::int64_t(info.size()));
  // The stream returns to the end so later writes follow the bitmap.
  stream.Seek(end);
}

}  // namespace

void WriteBmpStream(TStream& stream, const TBitmap& bitmap, TImageParams& params, TIOProgress& progress) {
  if (bitmap.Empty()) return progress.Fail("there is no image to save");
  WriteBmpFile(stream, bitmap.Width(), bitmap.Height(), params, progress,
               [&](TBmpSink& sink, int bits, bool core, std::int64_t& pixelStart) {
                 if (bits == 1)
                   WriteMono(sink, bitmap, params, core, pixelStart);
                 else if (bits <= 8)
                   WriteIndexed(sink, bitmap, params, bits, core, pixelStart);
                 else
                   WriteTrueColour(sink, bitmap, pixelStart);
               });
}

bool CanWriteBmpRows(const TRowLayout& layout, const TImageParams& params, const TWriteContext&) {
  const int bits = DepthFor(params);
  const bool core = HeaderSizeFor(params) == kBmpCoreHeaderSize;
  if (core && (layout.Width > 0xFFFF || layout.Height > 0xFFFF)) return false;
  // Rows can be streamed when the chosen depth matches their format: pxRgb24 at 24 bits and
  // pxMono1 at 1 bit. 4 and 8 bits need the whole picture for quantizing.
  return layout.Format == (bits == 24 ? pxRgb24 : bits == 1 ? pxMono1 : TPixelFormat(0xFF));
}

void WriteBmpRows(TStream& stream, TRowSource& rows, TImageParams& params, TIOProgress& progress,
                  const TWriteContext& context) {
  const TRowLayout& layout = rows.Layout();
  if (!CanWriteBmpRows(layout, params, context))
    return progress.Fail("these rows cannot be written as a bitmap without the whole picture");
  WriteBmpFile(stream, layout.Width, layout.Height, params, progress,
               [&](TBmpSink& sink, int bits, bool core, std::int64_t& pixelStart) {
                 if (bits == 1) {
                   // Streamed 1-bit rows are written as they are, so the palette is the fixed
                   // black and white.
                   params.ColorMap = {TBgrTriple{0, 0, 0}, TBgrTriple{255, 255, 255}};
                   if (!WritePalette(sink, params.ColorMap, core)) return;
                 }
                 pixelStart = sink.Stream().Position();
                 WriteRasterRows(sink, rows);
               });
}

}  // namespace pictavo
