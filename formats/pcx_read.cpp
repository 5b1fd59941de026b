/*
 * Reads a PCX image. ReadPcxStream parses the 128-byte header, picks one of five layouts from bits
 * and planes, and fills the parameters record. Unless only the parameters are wanted, it then
 * reads all pixel data into memory at once. For 8-bit single-plane files, the palette at the end
 * of the data is read first and cut off the data. DecodeRows then takes each line, with all planes
 * back to back, either raw or through TPcxRleDecoder, and TRowConverter turns it into a pxMono1 or
 * pxRgb24 row.
 */
#include "formats/pcx.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <vector>

namespace pictavo {

namespace {

constexpr std::int64_t kHeaderSize = 128;
// 256 colours of three bytes each; ReadBigPalette also drops the one byte before them from the
// pixel data.
constexpr std::int64_t kPaletteSize = 768;
constexpr const char* kTruncated = "PCX data ends before the last row";

enum class TPcxLayout {
  Mono,      // 1 bit, 1 plane: the raster's own bits
  Packed,    // 2 or 4 bits, 1 plane: indices into the header palette
  Indexed,   // 8 bits, 1 plane: indices into the palette at the end
  Rgb,       // 8 bits, 3 planes: red, green, blue
  BitPlanes  // 1 bit, 2 to 4 planes: plane k gives bit k of a header palette index
};

struct TPcxHeader {
  std::uint8_t Version = 0;
  bool Encoded = false;
  int Bits = 0;
  int Planes = 0;
  std::int64_t Width = 0;
  std::int64_t Height = 0;
  int DpiX = 0;
  int DpiY = 0;
  std::int64_t BytesPerLine = 0;
  // The 16 colours at bytes 16..63 of the header, used by the Mono, Packed and BitPlanes layouts.
  std::array<TBgrTriple, 16> Palette{};
  TPcxLayout Layout = TPcxLayout::Mono;

  std::int64_t LineBytes() const { return BytesPerLine * Planes; }
  // Bytes of each plane that hold pixels; the header's bytes per line may only add padding.
  std::int64_t NeededBytesPerLine() const {
    // For 10 pixels of 4 bits this is (40 + 7) / 8 = 5 bytes; Rgb needs Width bytes per plane.
    return Layout == TPcxLayout::Rgb ? Width : (Width * Bits + 7) / 8;
  }
};

std::uint16_t U16(const std::uint8_t* p) { return std::uint16_t(p[0] | (p[1] << 8)); }

TBgrTriple FromRgb(const std::uint8_t* p) { return {p[2], p[1], p[0]}; }

// Any other mix, such as 8 bits in 4 planes or 2 bits in 3 planes, is refused.
bool ChooseLayout(TPcxHeader& h) {
  if (h.Planes == 1 && h.Bits == 1) h.Layout = TPcxLayout::Mono;
  else if (h.Planes == 1 && (h.Bits == 2 || h.Bits == 4)) h.Layout = TPcxLayout::Packed;
  else if (h.Planes == 1 && h.Bits == 8) h.Layout = TPcxLayout::Indexed;
  else if (h.Planes == 3 && h.Bits == 8) h.Layout = TPcxLayout::Rgb;
  else if (h.Bits == 1 && h.Planes >= 2 && h.Planes <= 4) h.Layout = TPcxLayout::BitPlanes;
  else return false;
  return true;
}

bool Refuse(std::string& reason, std::string text) {
  reason = std::move(text);
  return false;
}

// Checks and decodes the header; false with the reason when the file cannot be read.
bool ParseHeader(const std::uint8_t* b, TPcxHeader& h, std::string& reason) {
  // Byte 0 must be 10, byte 2 is the encoding (0 raw, 1 run-length) and byte 3 is the bits per
  // plane.
  if (b[0] != 10) return Refuse(reason, "not a PCX file");
  if (b[3] > 8) return Refuse(reason, "PCX planes of more than 8 bits are not defined");
  if (b[2] > 1) return Refuse(reason, "unknown PCX encoding " + std::to_string(b[2]));
  // Bounds are inclusive: xmin 0 and xmax 639 give a width of 640.
  const std::uint16_t xmin = U16(b + 4), ymin = U16(b + 6), xmax = U16(b + 8), ymax = U16(b + 10);
  if (xmax < xmin || ymax < ymin) return Refuse(reason, "PCX image bounds end before they start");
  h.Version = b[1];
  h.Encoded = b[2] == 1;
  h.Bits = b[3];
  h.Planes = b[65];
  h.Width = std::int64_t(xmax) - xmin + 1;
  h.Height = std::int64_t(ymax) - ymin + 1;
  h.DpiX = U16(b + 12);
  h.DpiY = U16(b + 14);
  h.BytesPerLine = U16(b + 66);
  for (int i = 0; i < 16; ++i) h.Palette[std::size_t(i)] = FromRgb(b + 16 + 3 * i);
  if (!ChooseLayout(h))
    return Refuse(reason, "PCX files with " + std::to_string(h.Bits) + " bits in " + std::to_string(h.Planes) +
                    " planes are not supported");
  // Guarantees that each plane's part of a line covers the width, so the converters never read
  // into the next plane.
  if (h.BytesPerLine < h.NeededBytesPerLine()) return Refuse(reason, "PCX bytes per line too small for the width");
  return true;
}

// Holds only as many entries as the depth can index: 4 bit planes give 16, 2-bit packed data gives
// 4, and Rgb gets none.
void FillColorMap(const TPcxHeader& h, const std::vector<TBgrTriple>& bigPalette, TImageParams& params) {
  params.ColorMap.clear();
  switch (h.Layout) {
    case TPcxLayout::Indexed: params.ColorMap = bigPalette; break;
    case TPcxLayout::BitPlanes: params.ColorMap.assign(h.Palette.begin(), h.Palette.begin() + (1 << h.Planes)); break;
    case TPcxLayout::Mono:
    case TPcxLayout::Packed: params.ColorMap.assign(h.Palette.begin(), h.Palette.begin() + (1 << h.Bits)); break;
    case TPcxLayout::Rgb: break;
  }
}

// The 256-entry palette that ends 8-bit files; a gray ramp when the data is too short to
// hold one. `dataSize` shrinks to the pixel data before it.
bool ReadBigPalette(TStream& stream, std::int64_t start, std::int64_t& dataSize, std::vector<TBgrTriple>& palette) {
  palette.resize(256);
  // The threshold is the header, the palette and the byte before it; below it, dataSize is left as
  // it is.
  if (dataSize < kHeaderSize + kPaletteSize + 1) {
    for (int i = 0; i < 256; ++i) palette[std::size_t(i)] = {std::uint8_t(i), std::uint8_t(i), std::uint8_t(i)};
    return true;
  }
  std::uint8_t raw[kPaletteSize];
  // The palette is the last 768 bytes of the data range, not of the stream.
  stream.Seek(start + dataSize - kPaletteSize);
  if (!stream.ReadExact(raw, kPaletteSize)) return false;
  for (int i = 0; i < 256; ++i) palette[std::size_t(i)] = FromRgb(raw + 3 * i);
  // Drops the palette and the byte before it, 769 bytes in all, from the pixel data.
  dataSize -= kPaletteSize + 1;
  return true;
}

// Writes one decoded line (all planes) into a raster row.
class TRowConverter {
 public:
  // Keeps references, so the header and palette must outlive the converter, as they do in
  // DecodeRows.
  TRowConverter(const TPcxHeader& h, const std::vector<TBgrTriple>& bigPalette) : h_(h), big_(bigPalette) {}

  void Convert(const std::uint8_t* line, std::uint8_t* row) const {
    switch (h_.Layout) {
      case TPcxLayout::Mono: std::memcpy(row, line, std::size_t((h_.Width + 7) / 8)); break;
      case TPcxLayout::Packed: Packed(line, row); break;
      case TPcxLayout::Indexed: Indexed(line, row); break;
      case TPcxLayout::Rgb: Rgb(line, row); break;
      case TPcxLayout::BitPlanes: BitPlanes(line, row); break;
    }
  }

 private:
  static void Put(std::uint8_t* px, TBgrTriple c) {
    px[0] = c.Blue;
    px[1] = c.Green;
    px[2] = c.Red;
  }
  void Packed(const std::uint8_t* line, std::uint8_t* row) const {
    const int bits = h_.Bits, perByte = 8 / bits, mask = (1 << bits) - 1;
    for (std::int64_t x = 0; x < h_.Width; ++x) {
      // Leftmost pixels sit in the high bits: with 2 bits, x = 5 is in byte 1 at shift 8 - 2 * 2 =
      // 4.
      const int shift = 8 - bits * (int(x % perByte) + 1);
      Put(row + 3 * x, h_.Palette[std::size_t((line[x / perByte] >> shift) & mask)]);
    }
  }
  void Indexed(const std::uint8_t* line, std::uint8_t* row) const {
    for (std::int64_t x = 0; x < h_.Width; ++x) Put(row + 3 * x, big_[line[x]]);
  }
  void Rgb(const std::uint8_t* line, std::uint8_t* row) const {
    // The three planes follow one another, each BytesPerLine long, padding included.
    const std::uint8_t* r = line;
    const std::uint8_t* g = line + h_.BytesPerLine;
    const std::uint8_t* b = line + 2 * h_.BytesPerLine;
    for (std::int64_t x = 0; x < h_.Width; ++x, row += 3) {
      row[0] = b[x];
      row[1] = g[x];
      row[2] = r[x];
    }
  }
  void BitPlanes(const std::uint8_t* line, std::uint8_t* row) const {
    for (std::int64_t x = 0; x < h_.Width; ++x) {
      const std::uint8_t bit = std::uint8_t(0x80 >> (x & 7));
      int index = 0;
      for (int k = 0; k < h_.Planes; ++k)
        if (line[k * h_.BytesPerLine + (x >> 3)] & bit) index |= 1 << k;
      Put(row + 3 * x, h_.Palette[std::size_t(index)]);
    }
  }

  const TPcxHeader& h_;
  const std::vector<TBgrTriple>& big_;
};

// Whether `dataBytes` could hold height lines of `lineBytes` at all: raw lines need every
// byte, and a two-byte run gives at most 63.
bool DataCanHoldRaster(const TPcxHeader& h, std::int64_t dataBytes) {
  const auto total = CheckedMul(h.LineBytes(), h.Height);
  if (!total) return false;
  if (!h.Encoded) return dataBytes >= *total;
  // A two-byte run gives 63 bytes, which rounds up to 32 per input byte, so 1000 data bytes can
  // never give more than 32000 line bytes; this rejects short files before the data is allocated.
  const auto most = CheckedMul(dataBytes, 32);
  return most && *most >= *total;
}

bool DecodeRows(const TPcxHeader& h, const std::vector<std::uint8_t>& data,
                const std::vector<TBgrTriple>& bigPalette, TBitmap& bitmap, TIOProgress& progress) {
  std::vector<std::uint8_t> line(std::size_t(h.LineBytes()));
  TPcxRleDecoder decoder(data.data(), std::int64_t(data.size()));
  const TRowConverter converter(h, bigPalette);
  std::int64_t rawPos = 0;
  const std::int64_t lineBytes = h.LineBytes();
  progress.Begin(h.Height);
  for (std::int32_t y = 0; y < bitmap.Height(); ++y) {
    // An abort returns true, so the caller does not also report truncation.
    if (progress.IsAborted()) return true;
    if (h.Encoded) {
      // One decoder reads every line, so a run can carry into the next line.
      if (!decoder.DecodeLine(line.data(), lineBytes)) return false;
    } else {
      if (rawPos + lineBytes > std::int64_t(data.size())) return false;
      std::memcpy(line.data(), data.data() + rawPos, std::size_t(lineBytes));
      rawPos += lineBytes;
    }
    converter.Convert(line.data(), bitmap.RowStart(y));
    progress.Step();
  }
  return true;
}

}  // namespace

void ReadPcxStream(TStream& stream, TBitmap& bitmap, TImageParams& params, TIOProgress& progress,
                   const TReadContext& context) {
  // All offsets are relative to where the PCX data starts, which need not be the beginning of the
  // stream.
  const std::int64_t start = stream.Position();
  const std::int64_t available = stream.Size() - start;
  // A DataSize of 0 or less means the rest of the stream.
  std::int64_t dataSize = context.DataSize > 0 ? std::min(context.DataSize, available) : available;
  std::uint8_t raw[kHeaderSize];
  if (dataSize < kHeaderSize || !stream.ReadExact(raw, kHeaderSize)) {
    progress.Fail("PCX header is truncated");
    return;
  }
  TPcxHeader h;
  std::string reason;
  if (!ParseHeader(raw, h, reason)) {
    progress.Fail(reason);
    return;
  }
  if (!DimensionsAllowed(h.Width, h.Height)) {
    progress.Fail("image larger than the 2^28-pixel limit");
    return;
  }
  std::vector<TBgrTriple> bigPalette;
  // Only 8-bit single-plane files have the trailing palette; reading it moves the stream position,
  // which the later Seek undoes.
  if (h.Layout == TPcxLayout::Indexed && !ReadBigPalette(stream, start, dataSize, bigPalette)) {
    progress.Fail("PCX palette cannot be read");
    return;
  }
  params.Width = std::int32_t(h.Width);
  params.Height = std::int32_t(h.Height);
  // Both resolutions must be set, or both come from the defaults.
  const bool knownDpi = h.DpiX != 0 && h.DpiY != 0;
  params.DpiX = knownDpi ? h.DpiX : DefaultDpiX();
  params.DpiY = knownDpi ? h.DpiY : DefaultDpiY();
  // Bit planes are reported as one sample of Planes bits: 4 planes give 4 bits per sample.
  params.BitsPerSample = h.Layout == TPcxLayout::BitPlanes ? h.Planes : h.Bits;
  params.SamplesPerPixel = h.Layout == TPcxLayout::BitPlanes ? 1 : h.Planes;
  params.PcxVersion = h.Version;
  FillColorMap(h, bigPalette, params);
  // Parameter-only reads stop before the data is checked or allocated.
  if (context.ParamsOnly) return;

  const std::int64_t dataBytes = dataSize - kHeaderSize;
  if (!DataCanHoldRaster(h, dataBytes)) {
    progress.Fail(kTruncated);
    return;
  }
  std::vector<std::uint8_t> data(static_cast<std::size_t>(dataBytes));
  stream.Seek(start + kHeaderSize);
  if (!stream.ReadExact(data.data(), dataBytes)) {
    progress.Fail(kTruncated);
    return;
  }
  // Only Mono keeps a 1-bit raster; every other layout is expanded to 24 bits.
  bitmap = TBitmap(0, 0, h.Layout == TPcxLayout::Mono ? pxMono1 : pxRgb24);
  if (!bitmap.SetSize(params.Width, params.Height)) {
    progress.Fail("image larger than the 2^28-pixel limit");
    return;
  }
  if (!DecodeRows(h, data, bigPalette, bitmap, progress)) progress.Fail(kTruncated);
}

}  // namespace pictavo
