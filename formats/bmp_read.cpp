// Reading Windows bitmap files: headers, colour table, then uncompressed rows or
// run-length data.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "formats/bmp.h"
#include "formats/bmp_layout.h"
#include "formats/file_rows.h"
#include "formats/quantize.h"

namespace pictavo {

namespace {

// Run-length data may describe far more pixels than it has bytes (runs, deltas, an early
// end), but not without bound: this caps what a tiny file can make us allocate.
constexpr std::int64_t kMaxPixelsPerRleByte = 4096;

// Holds what the headers say about the pixel data, passed from ReadBmpHeaders to the readers.
// PixelOffset counts from Start, the stream position of the file header, so a bitmap at any offset
// of a stream reads the same.
struct TBmpLayout {
  std::int64_t Start = 0;
  std::uint32_t PixelOffset = 0;
  std::int32_t Width = 0;
  std::int32_t Height = 0;  // as stored: negative for top-down rows
  int Bits = 0;
  std::uint32_t Compression = bcNone;
  std::uint32_t ImageSize = 0;
  std::array<std::uint32_t, 3> Masks{};
  std::uint32_t AlphaMask = 0;

  bool Rle() const { return Compression == bcRle8 || Compression == bcRle4; }
};

constexpr const char* kRowsMissing = "the file ends before the last row";

bool Refuse(TIOProgress& progress, const char* why) {
  progress.Fail(why);
  return false;
}

bool ReadColorTable(TStream& stream, std::int64_t count, int entryBytes, TImageParams& params, TIOProgress& progress) {
  // The size is checked against what the stream has left before anything is allocated, and an
  // overflowing product fails too. Each entry keeps only its first three bytes.
  const auto bytes = CheckedMul(count, entryBytes);
  if (!bytes || *bytes > stream.Remaining()) {
    progress.Fail("the colour table runs past the end of the file");
    return false;
  }
  std::vector<std::uint8_t> raw(static_cast<std::size_t>(*bytes));
  stream.ReadExact(raw.data(), *bytes);
  params.ColorMap.resize(std::size_t(count));
  for (std::int64_t i = 0; i < count; ++i) {
    const std::uint8_t* e = raw.data() + i * entryBytes;
    params.ColorMap[std::size_t(i)] = {e[0], e[1], e[2]};
  }
  return true;
}

bool ReadCoreHeader(TStream& stream, TBmpLayout& layout, TImageParams& params, TIOProgress& progress) {
  std::uint8_t h[kBmpCoreHeaderSize];
  if (!stream.ReadExact(h, sizeof h)) {
    progress.Fail("the file ends inside the bitmap header");
    return false;
  }
  params.BmpVersion = 2;
  // The core header's fields are unsigned 16-bit, so its rows are always bottom-up. Compression
  // stays bcNone and the resolution takes the defaults.
  layout.Width = GetU16LE(h + 4);
  layout.Height = GetU16LE(h + 6);
  layout.Bits = GetU16LE(h + 10);
  params.DpiX = DefaultDpiX();
  params.DpiY = DefaultDpiY();
  // Depths up to 8 bits read a full table of 2^bits three-byte entries, 768 bytes at 8 bits.
  return layout.Bits > 8 || ReadColorTable(stream, std::int64_t(1) << layout.Bits, 3, params, progress);
}

bool ReadInfoHeader(TStream& stream, std::uint32_t size, TBmpLayout& layout, TImageParams& params,
                    TIOProgress& progress) {
  std::uint8_t raw[kBmpOs2HeaderSize] = {};
  const std::int64_t infoStart = stream.Position();
  // Takes at least the 4-byte size field and at most 64 bytes; fields a small header lacks stay
  // zero in the buffer.
  const std::int64_t taken = std::max<std::int64_t>(std::min<std::int64_t>(size, kBmpOs2HeaderSize), 4);
  if (!stream.ReadExact(raw, taken) || std::int64_t(size) > stream.Size() - infoStart) {
    progress.Fail("the file ends inside the bitmap header");
    return false;
  }
  // Longer headers are skipped to their end so the colour table is read from its place.
  if (size > kBmpOs2HeaderSize) stream.Seek(infoStart + size);
  const TBmpInfoHeader h = ParseInfoHeader(raw);
  // HeaderSizeFor maps 2 and 3 back to the core and 64-byte headers when writing; any other value
  // gives the 40-byte one.
  params.BmpVersion = size == kBmpOs2HeaderSize ? 3 : size == kBmpInfoHeaderSize ? 1 : 0;
  layout.Width = h.Width;
  layout.Height = h.Height;
  layout.Bits = h.BitCount;
  layout.Compression = h.Compression;
  layout.ImageSize = h.ImageSize;
  layout.Masks = h.Masks;
  layout.AlphaMask = h.AlphaMask;
  params.DpiX = DpiFromPixelsPerMetre(h.XPelsPerMeter, DefaultDpiX());
  params.DpiY = DpiFromPixelsPerMetre(h.YPelsPerMeter, DefaultDpiY());
  std::int64_t colours = h.ColorsUsed;
  // A zero count means the full table at indexed depths, so 16 four-byte entries at 4 bits. Above
  // 8 bits, a non-zero count still reads a table into ColorMap.
  if (colours == 0 && layout.Bits <= 8) colours = std::int64_t(1) << layout.Bits;
  if (colours != 0 && !ReadColorTable(stream, colours, 4, params, progress)) return false;
  // When the header is too small for masks, they come from the next 12 bytes of the stream as
  // three little-endian 32-bit values.
  if (layout.Compression == bcBitFields && !MasksInHeader(size)) {
    std::uint8_t m[12];
    if (!stream.ReadExact(m, sizeof m)) {
      progress.Fail("the file ends inside the bit-field masks");
      return false;
    }
    for (int i = 0; i < 3; ++i) layout.Masks[std::size_t(i)] = GetU32LE(m + 4 * i);
  }
  return true;
}

// Which depth and compression pairs have a decoder; the reason why not otherwise.
const char* UnsupportedLayout(const TBmpLayout& l) {
  switch (l.Bits) {
    case 1: case 24:
      return l.Compression == bcNone ? nullptr : "compressed bitmaps of this depth are not supported";
    case 4:
      return l.Compression == bcNone || l.Compression == bcRle4 ? nullptr : "4-bit bitmaps support only RLE4 compression";
    case 8:
      return l.Compression == bcNone || l.Compression == bcRle8 ? nullptr : "8-bit bitmaps support only RLE8 compression";
    case 16: case 32:
      return l.Compression == bcNone || l.Compression == bcBitFields ? nullptr
                                                                     : "compressed bitmaps of this depth are not supported";
    default:
      return "bitmaps of this depth are not supported";
  }
}

void SetDepthParams(int bits, TImageParams& params) {
  // 16-bit files report 5 bits a sample, the 5-5-5 view. Indexed depths report their own bits on
  // one sample, and 24 and 32 bits report 8 on three.
  params.BitsPerSample = bits == 16 ? 5 : bits <= 8 ? bits : 8;
  params.SamplesPerPixel = bits <= 8 ? 1 : 3;
}

bool SizeAllowed(const TBmpLayout& l, TIOProgress& progress) {
  // INT32_MIN is refused because std::abs cannot negate it.
  if (l.Width < 1 || l.Height == 0 || l.Height == INT32_MIN) {
    progress.Fail("the bitmap has no pixels (width or height below 1)");
    return false;
  }
  if (!DimensionsAllowed(l.Width, std::abs(l.Height))) {
    progress.Fail("image larger than the 2^28-pixel limit");
    return false;
  }
  return true;
}

// Whether the pixel data could hold the picture at all, checked before the raster is sized.
bool DataCanHold(const TBmpLayout& l, std::int64_t available, std::int64_t rleSize, TIOProgress& progress) {
  const std::int64_t height = std::abs(std::int64_t(l.Height));
  const std::int64_t pixels = std::int64_t(l.Width) * height;
  // Uncompressed data must hold every padded row but the last, and at least one byte more.
  // Run-length data may expand, but by at most kMaxPixelsPerRleByte pixels a byte, so 1000 × 1000
  // pixels need at least 244 bytes.
  const bool fits = l.Rle() ? rleSize > 0 && pixels / kMaxPixelsPerRleByte <= rleSize
                        : PaddedRowBytes(l.Width, l.Bits) * (height - 1) < available;
  if (!fits) progress.Fail("the file is too short for the image size in its header");
  return fits;
}

void ReportRow(TIOProgress& progress, std::int32_t rowsDone, std::int32_t height) {
  if (progress.Handler) progress.Report(int(std::trunc(double(rowsDone) * 100.0 / height)));
}

// The alpha of bit-field pixels into the view's alpha mask. An alpha that never varies is
// dropped: writers leave the alpha bits at one value (often 0) when they mean none.
class TBmpAlpha {
 public:
  TBmpAlpha(const TBmpLayout& l, TImageMask* mask)
      : mask_(Carried(l) ? mask : nullptr), field_(l.AlphaMask), bytes_(l.Bits / 8) {}

  void Row(const std::uint8_t* src, std::int32_t width, std::int32_t y) {
    if (!mask_) return;
    std::uint8_t* alpha = mask_->Row(y);
    DecodeAlphaRow(src, width, bytes_, field_, alpha);
    const auto [low, high] = std::minmax_element(alpha, alpha + width);
    low_ = std::min(low_, *low);
    high_ = std::max(high_, *high);
  }
  // Also after a failed read, so that rows read so far follow the same rule.
  void Finish() {
    if (!mask_) return;
    // Also true when no row was read, as low_ starts at 255 and high_ at 0.
    if (high_ <= low_)
      mask_->ResetOpaque(mask_->Width(), mask_->Height());
    else
      mask_->Full = false;  // the rows written over the opaque fill
  }

 private:
  static bool Carried(const TBmpLayout& l) {
    return l.Compression == bcBitFields && (l.Bits == 16 || l.Bits == 32) && l.AlphaMask != 0;
  }
  TImageMask* mask_;
  TBitField field_;
  int bytes_;
  std::uint8_t low_ = 255, high_ = 0;
};

void ReadRows(TStream& stream, const TBmpLayout& l, TBitmap& bitmap, const TImageParams& params, TBmpAlpha& alpha,
              TIOProgress& progress) {
  const std::int32_t height = bitmap.Height();
  const std::int64_t rowBytes = PaddedRowBytes(l.Width, l.Bits);
  // 1- and 24-bit rows are read straight into the raster row; other depths go through the scratch
  // row and are converted into the raster.
  const bool direct = l.Bits == 1 || l.Bits == 24;
  std::vector<std::uint8_t> row(direct ? 0 : std::size_t(rowBytes));
  const auto lut = PaletteLookup(params.ColorMap);
  TBitFieldDecoder fields;
  TWideBitFieldDecoder wideFields;
  const bool wide = l.Bits == 32 && l.Compression == bcBitFields;
  if (l.Bits == 16 || wide) {
    const std::string problem = wide ? wideFields.Configure(l.Masks)
                                     : fields.Configure(l.Compression == bcBitFields ? l.Masks : kMasks555);
    if (!problem.empty()) return progress.Fail(problem);
  }
  for (std::int32_t i = 0; i < height; ++i) {
    ReportRow(progress, i, height);
    if (progress.IsAborted()) return;
    // A positive height stores the bottom row first: with height 3, stored row 0 goes to raster
    // row 2.
    const std::int32_t y = l.Height > 0 ? height - 1 - i : i;
    std::uint8_t* dst = bitmap.RowStart(y);
    std::uint8_t* src = direct ? dst : row.data();
    // The whole padded row is read so the next row starts at its place in the file.
    if (!stream.ReadExact(src, rowBytes)) return progress.Fail(kRowsMissing);
    // Alpha comes from the stored pixels before conversion. Direct rows never carry an alpha mask,
    // so this does nothing for them.
    alpha.Row(src, l.Width, y);
    switch (l.Bits) {
      case 4: case 8: ExpandIndexedRow(src, l.Bits, l.Width, lut, dst); break;
      case 16: fields.DecodeRow(src, l.Width, dst); break;
      case 32:
        if (wide) {
          wideFields.DecodeRow(src, l.Width, dst);
          break;
        }
        // Plain 32-bit pixels keep their first three bytes and drop the fourth.
        for (std::int32_t x = 0; x < l.Width; ++x) std::memcpy(dst + 3 * x, src + 4 * x, 3);
        break;
      default: break;
    }
  }
}

void ReadRle(TStream& stream, const TBmpLayout& l, std::int64_t rleSize, TBitmap& bitmap,
             const TImageParams& params, TIOProgress& progress) {
  std::vector<std::uint8_t> data(static_cast<std::size_t>(rleSize));
  if (!stream.ReadExact(data.data(), rleSize)) return progress.Fail("the file ends inside the RLE data");
  if (l.Compression == bcRle8)
    DecodeRle8(bitmap, data.data(), rleSize, progress, params.ColorMap);
  else
    DecodeRle4(bitmap, data.data(), rleSize, progress, params.ColorMap);
}

// The file and information headers and the colour table into the parameters record and
// the layout; false, with the link failed, for a file this reader cannot take. Leaves the
// stream at the pixel data.
bool ReadBmpHeaders(TStream& stream, std::int64_t& dataSize, TIOProgress& progress, TImageParams& params,
                    TBmpLayout& l, std::int64_t& rleSize) {
  l.Start = stream.Position();
  std::uint8_t fileHeader[kBmpFileHeaderSize];
  if (!stream.ReadExact(fileHeader, sizeof fileHeader)) return Refuse(progress, "the file is too short for a bitmap");
  const std::uint32_t storedSize = GetU32LE(fileHeader + 2);
  // The file's stored size is used only when the caller gave none.
  if (storedSize != 0 && dataSize < 1) dataSize = storedSize;
  if (fileHeader[0] != 'B' || fileHeader[1] != 'M')
    return Refuse(progress, "not a bitmap file (no \"BM\" signature)");
  l.PixelOffset = GetU32LE(fileHeader + 10);

  std::uint32_t headerSize = 0;
  if (!stream.ReadU32LE(headerSize)) return Refuse(progress, "the file ends inside the bitmap header");
  // The size is only peeked, because both header readers start at the size field.
  stream.Seek(stream.Position() - 4);
  // Cleared so a file without a colour table keeps no palette from an earlier read.
  params.ColorMap.clear();
  const bool headerRead = headerSize == kBmpCoreHeaderSize ? ReadCoreHeader(stream, l, params, progress)
                                                           : ReadInfoHeader(stream, headerSize, l, params, progress);
  if (!headerRead) return false;
  if (l.Compression == bcNone || l.Compression == bcBitFields) params.BmpCompression = 0;
  if (l.Compression == bcRle8 || l.Compression == bcRle4) params.BmpCompression = 1;
  params.Width = l.Width;
  params.Height = std::abs(l.Height);
  SetDepthParams(l.Bits, params);

  if (!SizeAllowed(l, progress)) return false;
  if (const char* why = UnsupportedLayout(l)) return Refuse(progress, why);
  // The run-length decoder writes from the bottom row up, so a top-down layout cannot be decoded.
  if (l.Rle() && l.Height < 0) return Refuse(progress, "top-down bitmaps cannot be run-length encoded");
  // With a zero offset, the pixels are taken to start where the headers and colour table end.
  if (l.PixelOffset != 0) {
    if (std::int64_t(l.PixelOffset) > stream.Size() - l.Start)
      return Refuse(progress, "the pixel data offset is past the end of the file");
    stream.Seek(l.Start + l.PixelOffset);
  }
  // The stored sizes may be wrong in either direction; never read past the stream.
  rleSize = dataSize > 0 ? dataSize - (stream.Position() - l.Start) : std::int64_t(l.ImageSize);
  // A zero, negative or too large figure falls back to all that is left.
  if (rleSize <= 0 || rleSize > stream.Remaining()) rleSize = stream.Remaining();
  return true;
}

constexpr TBgrTriple kBlack{0, 0, 0}, kWhite{255, 255, 255};

// The rows of a 24-bit or black-and-white 1-bit file straight from the file, padding and
// all: their layout is the raster's.
class TBmpRows final : public TRowSource {
 public:
  // Passes the positive-height flag, which in this format means bottom-up rows, and the padded row
  // length; rows start at the current position.
  TBmpRows(TStream& stream, const TBmpLayout& l, TIOProgress& progress)
      : TRowSource({l.Width, std::abs(l.Height), l.Bits == 1 ? pxMono1 : pxRgb24, false}),
        file_(stream, stream.Position(), PaddedRowBytes(l.Width, l.Bits), std::abs(l.Height), l.Height > 0, progress,
              kRowsMissing) {}
  TRowBand Rows(std::int32_t y, std::int32_t count) override { return file_.Rows(y, count); }
  bool RandomAccess() const override { return true; }
  // Lets WriteRasterRows pass a band on as one block when its stride matches the padded rows.
  bool KeepsRowPadding() const override { return true; }

 private:
  TFileRows file_;
};

// Whether the whole-raster reader would keep the file's rows as they are.
bool RowsAsStored(const TBmpLayout& l, const TImageParams& params) {
  if (l.Compression != bcNone) return false;
  if (l.Bits == 24) return true;
  // Any other pair of colours needs ApplyTwoColourPalette over the whole raster, so such files are
  // left to ReadBmpStream.
  return l.Bits == 1 && (params.ColorMap.size() < 2 || (params.ColorMap[0] == kBlack && params.ColorMap[1] == kWhite));
}

}  // namespace

void ReadBmpStream(TStream& stream, TBitmap& bitmap, std::int64_t dataSize, bool paramsOnly,
                   TIOProgress& progress, TImageParams& params, TImageMask* mask) {
  TBmpLayout l;
  std::int64_t rleSize = 0;
  // With paramsOnly, only the headers are read and the stream is left at the pixel data.
  if (!ReadBmpHeaders(stream, dataSize, progress, params, l, rleSize) || paramsOnly) return;

  // Checked before the raster is sized, so a short file cannot make it allocate the full picture.
  if (!DataCanHold(l, stream.Remaining(), rleSize, progress)) return;
  bitmap.SetSize(0, 0);
  bitmap.SetPixelFormat(l.Bits == 1 ? pxMono1 : pxRgb24);
  if (!bitmap.SetSize(l.Width, std::abs(l.Height))) return progress.Fail("image larger than the 2^28-pixel limit");
  // The mask starts opaque and only bit-field alpha writes over it, so run-length files keep it
  // whole.
  if (mask) mask->ResetOpaque(bitmap.Width(), bitmap.Height());
  if (l.Rle()) {
    ReadRle(stream, l, rleSize, bitmap, params, progress);
  } else {
    TBmpAlpha alpha(l, mask);
    ReadRows(stream, l, bitmap, params, alpha, progress);
    alpha.Finish();
    // 1-bit rows were read as stored, so the file's own two colours are applied afterwards.
    if (l.Bits == 1 && params.ColorMap.size() >= 2) ApplyTwoColourPalette(bitmap, params.ColorMap[0], params.ColorMap[1]);
  }
}

std::unique_ptr<TRowSource> OpenBmpRows(TStream& stream, TImageParams& params, TIOProgress& progress,
                                        const TReadContext& context) {
  TBmpLayout l;
  std::int64_t dataSize = context.DataSize, rleSize = 0;
  // Layouts the row source cannot serve as stored return null without failing the link; a bad file
  // has already failed it in ReadBmpHeaders.
  if (!ReadBmpHeaders(stream, dataSize, progress, params, l, rleSize) || !RowsAsStored(l, params)) return nullptr;
  if (!DataCanHold(l, stream.Remaining(), rleSize, progress)) return nullptr;
  return std::make_unique<TBmpRows>(stream, l, progress);
}

}  // namespace pictavo
