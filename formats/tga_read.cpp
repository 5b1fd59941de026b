/*
 * Decodes a Targa stream into a TBitmap: 1-bit images become pxMono1 rasters and every other depth
 * becomes pxRgb24. ReadTgaStream first gathers the extension fields, then parses the 18-byte
 * header, reads the image ID and colour map into a 256-entry palette and fills the pixel
 * parameters. Unless only parameters are wanted, it then checks the sizes and decodes. Rows come
 * from TRowDecoder, which undoes run-length packets through a buffered reader. ConvertRow converts
 * each row, which is then placed bottom-up or top-down as the descriptor says and mirrored when
 * stored right to left.
 */
#include "formats/tga.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <vector>

namespace pictavo {

namespace {

constexpr const char* kTruncated = "Targa data ends before the last row";
using TPalette = std::array<TBgrTriple, 256>;

struct TTgaHeader {
  std::uint8_t IdLength = 0;
  std::uint8_t MapType = 0;
  std::uint8_t ImageType = 0;
  std::uint16_t MapFirst = 0;
  std::uint16_t MapLength = 0;
  std::uint8_t MapEntrySize = 0;
  std::uint16_t XOrigin = 0;
  std::uint16_t YOrigin = 0;
  std::uint16_t Width = 0;
  std::uint16_t Height = 0;
  std::uint8_t Depth = 0;
  std::uint8_t Descriptor = 0;

  // Types 9, 10 and 11 are the run-length forms of 1, 2 and 3, and KnownLayout admits no other
  // type from 9 up.
  bool Compressed() const { return ImageType >= 9; }
  // Descriptor bit 5 set means the first stored row is the top one; bit 4 set means each row is
  // stored right to left.
  bool TopFirst() const { return Descriptor & 0x20; }
  bool RightFirst() const { return Descriptor & 0x10; }
  // Bytes a packet element takes: a pixel, or a byte of packed pixels below 8 bits.
  int ElementBytes() const { return Depth < 8 ? 1 : (Depth + 7) / 8; }
  // Below 8 bits the elements are a row's packed bytes, so 10 pixels at depth 1 make (10 + 7) / 8
  // = 2. Otherwise there is one element per pixel, of 2 bytes at depth 15 or 16, 3 at 24 and 4 at
  // 32.
  std::int64_t RowElements() const { return Depth < 8 ? (std::int64_t(Width) * Depth + 7) / 8 : Width; }
};

std::uint16_t U16(const std::uint8_t* p) { return std::uint16_t(p[0] | (p[1] << 8)); }

TTgaHeader ParseHeader(const std::uint8_t* b) {
  TTgaHeader h;
  h.IdLength = b[0];
  h.MapType = b[1];
  h.ImageType = b[2];
  h.MapFirst = U16(b + 3);
  h.MapLength = U16(b + 5);
  h.MapEntrySize = b[7];
  h.XOrigin = U16(b + 8);
  h.YOrigin = U16(b + 10);
  h.Width = U16(b + 12);
  h.Height = U16(b + 14);
  h.Depth = b[16];
  h.Descriptor = b[17];
  return h;
}

bool KnownLayout(const TTgaHeader& h) {
  const int t = h.ImageType;
  const int d = h.Depth;
  return (t == 1 || t == 2 || t == 3 || t == 9 || t == 10 || t == 11) &&
         (d == 1 || d == 4 || d == 8 || d == 15 || d == 16 || d == 24 || d == 32);
}

bool Refuse(std::string& reason, const char* text) {
  reason = text;
  return false;
}

// Reads through an 8192-byte buffer, which keeps packet-sized reads cheap.
class TBufferedReader {
 public:
  explicit TBufferedReader(TStream& stream) : stream_(stream) {}
  bool Read(std::uint8_t* out, std::int64_t count) {
    while (count > 0) {
      // Refill fails once the stream's Read yields no bytes, so a stream that runs short makes
      // Read return false; any bytes already copied stay in `out`.
      if (pos_ == end_ && !Refill()) return false;
      const std::int64_t n = std::min(count, end_ - pos_);
      std::memcpy(out, buffer_.data() + pos_, std::size_t(n));
      pos_ += n;
      out += n;
      count -= n;
    }
    return true;
  }

 private:
  bool Refill() {
    pos_ = 0;
    // Up to 8192 bytes are read ahead, so afterwards the stream's position lies past the bytes
    // actually consumed.
    end_ = stream_.Read(buffer_.data(), std::int64_t(buffer_.size()));
    return end_ > 0;
  }
  TStream& stream_;
  std::array<std::uint8_t, 8192> buffer_{};
  std::int64_t pos_ = 0;
  std::int64_t end_ = 0;
};

TBgrTriple From16(std::uint16_t v) {
  // Takes five bits per channel from the low bits up, each shifted left by three, so 31 becomes
  // 248 rather than 255; the top bit of the value is ignored.
  return {std::uint8_t((v & 0x1F) << 3), std::uint8_t(((v >> 5) & 0x1F) << 3), std::uint8_t(((v >> 10) & 0x1F) << 3)};
}

// The colour cube every palette entry has until the file's map replaces it.
void FillColourCube(TPalette& palette) {
  // Two bits pick one of four levels (60 to 252) and two three-bit fields pick one of eight (28 to
  // 252), giving a distinct colour for each of the 256 indices.
  for (int i = 0; i < 256; ++i)
    palette[std::size_t(i)] = {std::uint8_t((i & 3) * 64 + 60), std::uint8_t(((i >> 2) & 7) * 32 + 28),
                               std::uint8_t((i >> 5) * 32 + 28)};
}

// Reads the colour map into the palette from its first index on; entries past 255 are read
// and dropped.
bool ReadColourMap(TStream& stream, const TTgaHeader& h, TPalette& palette) {
  // 15- and 16-bit entries take two bytes and 24- and 32-bit entries take three and four; only the
  // first three bytes of the longer entries are used.
  const int entryBytes = (h.MapEntrySize + 7) / 8;
  std::vector<std::uint8_t> raw(std::size_t(h.MapLength) * std::size_t(entryBytes));
  if (!stream.ReadExact(raw.data(), std::int64_t(raw.size()))) return false;
  // The whole map has been read, so the stream stands past it, but indices from 256 on have no
  // palette slot.
  for (int i = 0; i < h.MapLength && h.MapFirst + i < 256; ++i) {
    const std::uint8_t* e = raw.data() + std::size_t(i) * std::size_t(entryBytes);
    palette[std::size_t(h.MapFirst + i)] = entryBytes == 2 ? From16(U16(e)) : TBgrTriple{e[0], e[1], e[2]};
  }
  return true;
}

// Pulls row after row of packet elements; a packet may run on into the next row.
class TRowDecoder {
 public:
  TRowDecoder(TStream& stream, const TTgaHeader& h) : in_(stream), compressed_(h.Compressed()), size_(h.ElementBytes()) {}

  bool Decode(std::uint8_t* row, std::int64_t elements) {
    if (!compressed_) return in_.Read(row, elements * size_);
    for (std::int64_t done = 0; done < elements;) {
      // A packet's count can exceed what this row still needs; left_ carries the remainder into
      // the next call.
      if (left_ == 0 && !StartPacket()) return false;
      const std::int64_t n = std::min(left_, elements - done);
      std::uint8_t* out = row + done * size_;
      if (!run_) {
        if (!in_.Read(out, n * size_)) return false;
      } else {
        for (std::int64_t i = 0; i < n; ++i) std::memcpy(out + i * size_, value_.data(), std::size_t(size_));
      }
      left_ -= n;
      done += n;
    }
    return true;
  }

 private:
  bool StartPacket() {
    std::uint8_t header;
    if (!in_.Read(&header, 1)) return false;
    run_ = header & 0x80;
    // The low seven bits hold the count minus one, so a packet covers 1 to 128 elements. A run
    // packet is followed by one element's value, a raw packet by its elements.
    left_ = (header & 0x7F) + 1;
    return !run_ || in_.Read(value_.data(), size_);
  }
  TBufferedReader in_;
  bool compressed_;
  int size_;
  bool run_ = false;
  std::int64_t left_ = 0;
  std::array<std::uint8_t, 4> value_{};
};

// Turns one decoded row into a raster row, left to right as stored.
void ConvertRow(const TTgaHeader& h, const TPalette& palette, const std::uint8_t* in, std::uint8_t* out) {
  const std::int64_t width = h.Width;
  auto put = [](std::uint8_t* px, TBgrTriple c) {
    px[0] = c.Blue;
    px[1] = c.Green;
    px[2] = c.Red;
  };
  switch (h.Depth) {
    case 1: {
      // Each bit picks palette entry 0 or 1; the raster keeps whichever of them is light.
      const bool white0 = GrayValue(palette[0].Red, palette[0].Green, palette[0].Blue) >= 128;
      const bool white1 = GrayValue(palette[1].Red, palette[1].Green, palette[1].Blue) >= 128;
      for (std::int64_t i = 0; i < (width + 7) / 8; ++i)
        out[i] = std::uint8_t((white1 ? in[i] : 0) | (white0 ? ~in[i] : 0));
      break;
    }
    case 4:
      // Even pixels take the high nibble of their byte and odd ones the low nibble.
      for (std::int64_t x = 0; x < width; ++x) put(out + 3 * x, palette[(in[x / 2] >> ((x & 1) ? 0 : 4)) & 0x0F]);
      break;
    case 8:
      for (std::int64_t x = 0; x < width; ++x) put(out + 3 * x, palette[in[x]]);
      break;
    case 15: case 16:
      for (std::int64_t x = 0; x < width; ++x) put(out + 3 * x, From16(U16(in + 2 * x)));
      break;
    // 24-bit Targa pixels are stored blue, green, red, the same byte order `put` writes, so they
    // are copied whole.
    case 24: std::memcpy(out, in, std::size_t(3 * width)); break;
    case 32:
      // The fourth byte of each 32-bit pixel is dropped.
      for (std::int64_t x = 0; x < width; ++x) std::memcpy(out + 3 * x, in + 4 * x, 3);
      break;
  }
}

void MirrorRow(std::uint8_t* row, std::int32_t width, TPixelFormat format) {
  if (format == pxRgb24) {
    // Three-byte pixels are swapped from both ends toward the middle; a 1-bit row swaps single
    // bits instead.
    for (std::int32_t a = 0, b = width - 1; a < b; ++a, --b) std::swap_ranges(row + 3 * a, row + 3 * a + 3, row + 3 * b);
    return;
  }
  auto bit = [row](std::int32_t x) { return (row[x >> 3] >> (7 - (x & 7))) & 1; };
  auto set = [row](std::int32_t x, int v) {
    const std::uint8_t m = std::uint8_t(0x80 >> (x & 7));
    row[x >> 3] = std::uint8_t(v ? row[x >> 3] | m : row[x >> 3] & ~m);
  };
  for (std::int32_t a = 0, b = width - 1; a < b; ++a, --b) {
    const int va = bit(a), vb = bit(b);
    set(a, vb);
    set(b, va);
  }
}

// Whether the data left could hold the raster at all: raw rows need every byte, and a
// packet gives at most 128 elements for every header byte.
bool DataCanHoldRaster(const TTgaHeader& h, std::int64_t available) {
  // When CheckedMul gives no value, the raster is refused.
  const auto elements = CheckedMul(h.RowElements(), h.Height);
  if (!elements) return false;
  // Example: a raw 1000 by 1000 image at depth 24 needs 3,000,000 bytes; compressed, it needs at
  // least 1,000,000 / 128 bytes.
  if (!h.Compressed()) return available >= *elements * h.ElementBytes();
  return available * 128 >= *elements;
}

void SetPixelParams(const TTgaHeader& h, TImageParams& params) {
  params.Width = h.Width;
  params.Height = h.Height;
  params.DpiX = DefaultDpiX();
  params.DpiY = DefaultDpiY();
  params.TgaCompressed = h.Compressed();
  switch (h.Depth) {
    case 1: params.BitsPerSample = 1, params.SamplesPerPixel = 1; break;
    case 4: params.BitsPerSample = 4, params.SamplesPerPixel = 1; break;
    case 8: params.BitsPerSample = 8, params.SamplesPerPixel = 1; break;
    case 15: case 16: params.BitsPerSample = 5, params.SamplesPerPixel = 3; break;
    case 24: params.BitsPerSample = 8, params.SamplesPerPixel = 3; break;
    // Only depth 32 reaches this case, because KnownLayout has already limited the depth.
    default: params.BitsPerSample = 8, params.SamplesPerPixel = 4; break;
  }
}

// The image ID; writers that add a terminating zero are met by dropping trailing zeros.
bool ReadDescription(TStream& stream, std::uint8_t length, std::string& text) {
  text.assign(length, '\0');
  if (!stream.ReadExact(text.data(), length)) return false;
  // For an empty or all-zero ID, find_last_not_of gives npos and npos + 1 wraps to 0, so the whole
  // text is erased.
  text.erase(text.find_last_not_of('\0') + 1);
  return true;
}

// The ID, the colour map and the palette the pixels use; false with the reason on failure.
bool ReadPalette(TStream& stream, const TTgaHeader& h, TImageParams& params, TPalette& palette, std::string& reason) {
  if (!ReadDescription(stream, h.IdLength, params.TgaDescription)) return Refuse(reason, kTruncated);
  FillColourCube(palette);
  // A colour map is read whenever one is present, even for true-colour data, so the stream then
  // stands at the pixel data.
  if (h.MapType == 1) {
    const int e = h.MapEntrySize;
    if (e != 15 && e != 16 && e != 24 && e != 32) return Refuse(reason, "unsupported Targa colour map entry size");
    if (!ReadColourMap(stream, h, palette)) return Refuse(reason, "Targa colour map is truncated");
    params.ColorMap.assign(palette.begin(), palette.begin() + std::min<int>(h.MapLength, 256));
    params.TgaGrayLevel = false;
  } else if (h.Depth == 8) {
    for (int i = 0; i < 256; ++i) palette[std::size_t(i)] = {std::uint8_t(i), std::uint8_t(i), std::uint8_t(i)};
    params.TgaGrayLevel = true;
  } else if (h.Depth == 1) {
    palette[0] = {0, 0, 0};
    palette[1] = {255, 255, 255};
  }
  return true;
}

bool DecodeRows(TStream& stream, const TTgaHeader& h, const TPalette& palette, TBitmap& bitmap,
                TIOProgress& progress) {
  TRowDecoder decoder(stream, h);
  std::vector<std::uint8_t> decoded(std::size_t(h.RowElements() * h.ElementBytes()));
  progress.Begin(h.Height);
  // An abort ends the loop without a failure; a short read returns false for the caller to report.
  for (std::int32_t i = 0; i < bitmap.Height() && !progress.IsAborted(); ++i) {
    if (!decoder.Decode(decoded.data(), h.RowElements())) return false;
    // Bottom-up storage is the default, so the first decoded row lands on the bitmap's last row.
    std::uint8_t* row = bitmap.RowStart(h.TopFirst() ? i : bitmap.Height() - 1 - i);
    ConvertRow(h, palette, decoded.data(), row);
    if (h.RightFirst()) MirrorRow(row, bitmap.Width(), bitmap.PixelFormat());
    progress.Step();
  }
  return true;
}

}  // namespace

void ReadTgaStream(TStream& stream, TBitmap& bitmap, TImageParams& params, TIOProgress& progress,
                   const TReadContext& context) {
  const std::int64_t start = stream.Position();
  // Reading the extension moves the stream toward its end, so it has to be sent back to the header
  // afterwards.
  ReadTgaExtension(stream, start, params);
  stream.Seek(start);
  std::uint8_t raw[18];
  if (!stream.ReadExact(raw, sizeof raw)) {
    progress.Fail("Targa header is truncated");
    return;
  }
  const TTgaHeader h = ParseHeader(raw);
  // The origin is stored even when the header is then refused.
  params.TgaXPos = h.XOrigin;
  params.TgaYPos = h.YOrigin;
  if (!KnownLayout(h)) {
    progress.Fail("unsupported Targa image type or pixel depth");
    return;
  }
  if (h.Width == 0 || h.Height == 0) {
    progress.Fail("Targa image has no width or height");
    return;
  }
  TPalette palette;
  std::string reason;
  if (!ReadPalette(stream, h, params, palette, reason)) {
    progress.Fail(reason);
    return;
  }
  SetPixelParams(h, params);
  // A parameters-only read stops here, after the ID and colour map have been consumed but before
  // any size check or decoding.
  if (context.ParamsOnly) return;
  if (!DimensionsAllowed(h.Width, h.Height)) {
    progress.Fail("image larger than the 2^28-pixel limit");
    return;
  }
  // A header claiming far more pixels than the remaining data could hold is refused before the
  // raster is allocated.
  if (!DataCanHoldRaster(h, stream.Remaining())) {
    progress.Fail(kTruncated);
    return;
  }
  bitmap = TBitmap(0, 0, h.Depth == 1 ? pxMono1 : pxRgb24);
  if (!bitmap.SetSize(h.Width, h.Height)) {
    progress.Fail("image larger than the 2^28-pixel limit");
    return;
  }
  if (!DecodeRows(stream, h, palette, bitmap, progress)) progress.Fail(kTruncated);
}

}  // namespace pictavo
