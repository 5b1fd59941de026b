/*
 * Encodes a TBitmap as a Targa stream at 1, 4, 8 or 24 bits a pixel. Prepare picks the depth from
 * the parameters and readies the raster: it makes a bilevel or three-byte-a-pixel copy where
 * needed and builds a palette through TColorQuantizer when a colour map is written.
 * MakeHeaderAndMap then builds the header, ID and map, and WriteRows emits the rows top-down,
 * run-length encoded on request. The extension area and footer follow unless the write was
 * aborted.
 */
#include "formats/tga.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "formats/bilevel.h"
#include "formats/index_bands.h"
#include "formats/quantize.h"

namespace pictavo {

namespace {

// Width and height are 16-bit header fields.
constexpr std::int32_t kMaxSide = 65535;
// The ID field's length is one byte and the writer adds a terminating zero.
constexpr std::size_t kMaxDescription = 254;

struct TTgaTarget {
  // Prepare may point Raster at the caller's bitmap or at this same object's Converted.
  int Depth = 24;
  bool Gray = false;
  bool Compressed = false;
  const TBitmap* Raster = nullptr;
  TBitmap Converted;
  std::array<TBgrTriple, 256> Palette{};
  std::unique_ptr<TColorQuantizer> Quantizer;

  // A map is written only at depth 4 and for colour 8-bit images; gray 8-bit, 1-bit and 24-bit
  // files have none.
  bool HasMap() const { return Depth == 4 || (Depth == 8 && !Gray); }
  std::int64_t RowBytes() const { return Depth < 8 ? (std::int64_t(Raster->Width()) * Depth + 7) / 8 : Raster->Width() * (Depth / 8); }
};

// SamplesPerPixel 1 asks for 1, 4 or 8 bits (8 for any other BitsPerSample); anything else
// for 24 bits.
int ChooseDepth(const TImageParams& params) {
  if (params.SamplesPerPixel != 1) return 24;
  return params.BitsPerSample == 1 || params.BitsPerSample == 4 ? params.BitsPerSample : 8;
}

void Prepare(const TBitmap& bitmap, TImageParams& params, TTgaTarget& t) {
  t.Depth = ChooseDepth(params);
  t.Gray = t.Depth == 8 && params.TgaGrayLevel;
  // Run-length encoding is written only at 8 and 24 bits, and turning it off is written back to
  // params.
  if (t.Depth == 1 || t.Depth == 4) params.TgaCompressed = false;
  t.Compressed = params.TgaCompressed;
  if (t.Depth == 1) {
    TBgrTriple dark, light;
    // The dark and light colours BilevelVersion reports are not used here.
    t.Raster = &BilevelVersion(bitmap, t.Converted, dark, light);
    return;
  }
  t.Raster = &bitmap;
  // Palette and gray conversion read three-byte pixels, so a 1-bit source is expanded first; at
  // depth 24, ConvertRow expands 1-bit rows itself.
  if (t.Depth != 24 && bitmap.PixelFormat() == pxMono1) {
    ExpandToRgb24(bitmap, t.Converted);
    t.Raster = &t.Converted;
  }
  if (!t.HasMap()) return;
  const int colours = 1 << t.Depth;
  // The quantizer is handed the palette and the colour count, and that many entries then become
  // params.ColorMap.
  t.Quantizer = std::make_unique<TColorQuantizer>(*t.Raster, t.Palette.data(), colours);
  params.ColorMap.assign(t.Palette.begin(), t.Palette.begin() + colours);
}

void PutU16(std::uint8_t* p, std::uint32_t v) {
  p[0] = std::uint8_t(v);
  p[1] = std::uint8_t(v >> 8);
}

std::vector<std::uint8_t> MakeHeaderAndMap(const TImageParams& params, const TTgaTarget& t) {
  const std::string id = params.TgaDescription.substr(0, kMaxDescription);
  std::vector<std::uint8_t> out(18 + id.size() + 1);
  // The length counts the zero byte after the ID, which is already in place because the vector
  // starts zeroed.
  out[0] = std::uint8_t(id.size() + 1);
  out[1] = t.HasMap() ? 1 : 0;
  // Example: an 8-bit gray image gives type 3, or 11 when compressed; a 1-bit image also takes
  // type 3.
  const int type = t.Depth == 4 ? 1 : t.Depth == 24 ? 2 : t.Depth == 8 && !t.Gray ? 1 : 3;
  out[2] = std::uint8_t(type + (t.Compressed ? 8 : 0));
  if (t.HasMap()) {
    // The map's first index, in bytes 3 and 4, stays zero; with a map present the depth is 4 or 8,
    // so the map holds 16 or 256 entries of 24 bits.
    PutU16(&out[5], 1u << t.Depth);
    out[7] = 24;
  }
  PutU16(&out[8], std::uint32_t(params.TgaXPos));
  PutU16(&out[10], std::uint32_t(params.TgaYPos));
  PutU16(&out[12], std::uint32_t(t.Raster->Width()));
  PutU16(&out[14], std::uint32_t(t.Raster->Height()));
  out[16] = std::uint8_t(t.Depth);
  // Descriptor 0x20 marks the first stored row as the top one, matching the order WriteRows uses.
  out[17] = 0x20;
  std::memcpy(&out[18], id.data(), id.size());
  if (t.HasMap())
    for (int i = 0; i < (1 << t.Depth); ++i) {
      const TBgrTriple c = t.Palette[std::size_t(i)];
      out.insert(out.end(), {c.Blue, c.Green, c.Red});
    }
  return out;
}

// One raster row at the file's depth; `indices` are its palette indices when it has a map.
void ConvertRow(const TTgaTarget& t, const std::uint8_t* row, const std::uint8_t* indices, std::uint8_t* out) {
  const std::int32_t width = t.Raster->Width();
  if (t.Depth == 1) {
    std::memcpy(out, row, std::size_t(t.RowBytes()));
  } else if (t.Depth == 24 && t.Raster->PixelFormat() == pxMono1) {
    for (std::int32_t x = 0; x < width; ++x, out += 3) std::memset(out, (row[x >> 3] & (0x80 >> (x & 7))) ? 255 : 0, 3);
  } else if (t.Depth == 24) {
    std::memcpy(out, row, std::size_t(3 * width));
  } else if (t.Gray) {
    // Raster bytes run blue, green, red, so red is at offset 2.
    for (std::int32_t x = 0; x < width; ++x, row += 3) out[x] = GrayValue(row[2], row[1], row[0]);
  } else if (t.Depth == 8) {
    std::memcpy(out, indices, std::size_t(width));
  } else {
    PackNibbles(indices, width, out);
  }
}

// Run packets for two or more equal pixels, raw packets up to the first pixel that equals
// its successor; neither longer than 128 pixels nor past the row.
template <int N>
std::size_t EncodeRow(const std::uint8_t* px, std::int64_t count, std::uint8_t* out) {
  auto same = [px](std::int64_t a, std::int64_t b) { return std::memcmp(px + a * N, px + b * N, N) == 0; };
  std::uint8_t* o = out;
  // Example: pixels A A A B C C give a run header 0x82 with A, a raw header 0 with B, then a run
  // header 0x81 with C.
  for (std::int64_t i = 0; i < count;) {
    std::int64_t run = 1;
    while (run < 128 && i + run < count && same(i, i + run)) ++run;
    if (run >= 2) {
      *o++ = std::uint8_t(0x80 | (run - 1));
      std::memcpy(o, px + i * N, N);
      o += N;
      i += run;
      continue;
    }
    // A raw packet grows until it has 128 pixels, reaches the row's end, or meets a pixel equal to
    // the one after it, which then starts a run.
    std::int64_t j = i + 1;
    while (j < count && j - i < 128 && !(j + 1 < count && same(j, j + 1))) ++j;
    *o++ = std::uint8_t(j - i - 1);
    std::memcpy(o, px + i * N, std::size_t((j - i) * N));
    o += (j - i) * N;
    i = j;
  }
  return std::size_t(o - out);
}

void WriteRows(TStream& stream, const TTgaTarget& t, TIOProgress& progress) {
  const TBitmap& raster = *t.Raster;
  std::vector<std::uint8_t> pixels(std::size_t(t.RowBytes()));
  // A packet header for every pixel is the worst case.
  std::vector<std::uint8_t> packed(2 * pixels.size() + 2);
  std::optional<TIndexBands> bands;
  if (t.Quantizer) bands.emplace(*t.Quantizer, raster, TIndexBands::ioTopDown);
  progress.Begin(raster.Height());
  for (std::int32_t y = 0; y < raster.Height(); ++y) {
    ConvertRow(t, raster.RowStart(y), bands ? bands->Row(y) : nullptr, pixels.data());
    const std::uint8_t* data = pixels.data();
    std::size_t size = pixels.size();
    if (t.Compressed) {
      // Compression is left on only at depths 8 and 24, so one-byte and three-byte elements are
      // the only cases.
      size = t.Depth == 8 ? EncodeRow<1>(pixels.data(), raster.Width(), packed.data())
                          : EncodeRow<3>(pixels.data(), raster.Width(), packed.data());
      data = packed.data();
    }
    if (!stream.WriteExact(data, std::int64_t(size))) progress.Fail("short write");
    progress.Step();
    if (progress.IsAborted()) return;
  }
}

}  // namespace

void WriteTgaStream(TStream& stream, const TBitmap& bitmap, TImageParams& params, TIOProgress& progress,
                    const TWriteContext&) {
  if (bitmap.Empty()) {
    progress.Fail("there is no image to save");
    return;
  }
  if (bitmap.Width() > kMaxSide || bitmap.Height() > kMaxSide) {
    progress.Fail("Targa files cannot hold images wider or taller than 65535 pixels");
    return;
  }
  // The extension footer's offset counts from this position.
  const std::int64_t start = stream.Position();
  TTgaTarget target;
  Prepare(bitmap, params, target);
  const std::vector<std::uint8_t> header = MakeHeaderAndMap(params, target);
  if (!stream.WriteExact(header.data(), std::int64_t(header.size()))) progress.Fail("short write");
  WriteRows(stream, target, progress);
  // An aborted write gets no extension area or footer.
  if (progress.IsAborted()) return;
  if (!WriteTgaExtension(stream, start, params)) progress.Fail("short write");
}

}  // namespace pictavo
