#include "formats/pnm.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "formats/pnm_raster.h"
#include "formats/rgb_swap.h"
#include "imageio/raster_ops.h"

namespace pictavo {

namespace {

constexpr long long kMaxSampleValue = 65535;

// Reads the magic, the size and (except for bitmaps) the maximum, collecting comments on
// the way. A size of 0 is read again; the end of the stream ends the header wherever it is.
TPnmHeader ReadHeader(TStream& stream, std::vector<std::string>& comments) {
  TPnmHeader h;
  enum { kMagic, kWidth, kHeight, kMaximum } stage = kMagic;
  for (;;) {
    const std::string t = ReadPnmToken(stream);
    if (t.empty()) break;
    if (t[0] == '#') {
      comments.push_back(t.substr(1));
      continue;
    }
    if (stage == kMagic) {
      h.Magic = t;
      stage = kWidth;
    } else if (stage == kWidth) {
      h.Width = PnmTokenNumber(t);
      if (h.Width != 0) stage = kHeight;
    } else if (stage == kHeight) {
      h.Height = PnmTokenNumber(t);
      if (h.Height == 0) continue;
      if (h.IsBitmap()) break;
      stage = kMaximum;
    } else {
      h.MaxValue = PnmTokenNumber(t);
      break;
    }
  }
  return h;
}


// The decimal samples of P1..P3, parsed from the raster held in memory.
class TAsciiRaster {
 public:
  explicit TAsciiRaster(std::vector<std::uint8_t> data) : data_(std::move(data)) {}

  // The next "0" or "1" of a P1 raster; everything else is skipped. False at the end.
  bool NextBit(bool& one) {
    while (pos_ < data_.size()) {
      const std::uint8_t c = data_[pos_++];
      if (c == '#') {
        SkipToLineEnd();
      } else if (c == '0' || c == '1') {
        one = c == '1';
        return true;
      }
    }
    return false;
  }

  // The next token of letters and digits as a number (0 when it is not one). False at the end.
  bool NextNumber(long long& value) {
    while (pos_ < data_.size() && !IsTokenByte(data_[pos_]))
      if (data_[pos_++] == '#') SkipToLineEnd();
    if (pos_ >= data_.size()) return false;
    long long v = 0;
    bool number = true;
    for (; pos_ < data_.size() && IsTokenByte(data_[pos_]); ++pos_) {
      const std::uint8_t c = data_[pos_];
      if (c < '0' || c > '9') number = false;
      else if (v <= kMaxSampleValue) v = v * 10 + (c - '0');
    }
    if (pos_ < data_.size()) ++pos_;
    value = number ? v : 0;
    return true;
  }

 private:
  // Comments may stand between samples too, as other readers allow; their digits are no
  // samples.
  void SkipToLineEnd() {
    while (pos_ < data_.size() && data_[pos_] != '\n' && data_[pos_] != '\r') ++pos_;
  }
  static bool IsTokenByte(std::uint8_t c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
  }
  std::vector<std::uint8_t> data_;
  std::size_t pos_ = 0;
};

std::vector<std::uint8_t> ReadRest(TStream& stream) {
  std::vector<std::uint8_t> data(std::size_t(std::max<std::int64_t>(0, stream.Remaining())));
  data.resize(std::size_t(stream.Read(data.data(), std::int64_t(data.size()))));
  return data;
}

bool ReadP1(TStream& stream, TBitmap& bitmap, TIOProgress& progress) {
  TAsciiRaster raster(ReadRest(stream));
  for (std::int32_t y = 0; y < bitmap.Height() && !progress.IsAborted(); ++y) {
    std::uint8_t* row = bitmap.RowStart(y);
    for (std::int32_t x = 0; x < bitmap.Width(); ++x) {
      bool one;
      if (!raster.NextBit(one)) return false;
      if (!one) row[x >> 3] |= std::uint8_t(0x80 >> (x & 7));
    }
    progress.Step();
  }
  return true;
}

bool ReadAsciiSamples(TStream& stream, TBitmap& bitmap, int samples, const TSampleScale& scale,
                      TIOProgress& progress) {
  TAsciiRaster raster(ReadRest(stream));
  for (std::int32_t y = 0; y < bitmap.Height() && !progress.IsAborted(); ++y) {
    std::uint8_t* row = bitmap.RowStart(y);
    for (std::int32_t x = 0; x < bitmap.Width(); ++x) {
      std::uint8_t rgb[3];
      for (int s = 0; s < samples; ++s) {
        long long v;
        if (!raster.NextNumber(v)) return false;
        rgb[s] = scale(v);
      }
      if (samples == 1) rgb[1] = rgb[2] = rgb[0];
      row[3 * x] = rgb[2];
      row[3 * x + 1] = rgb[1];
      row[3 * x + 2] = rgb[0];
    }
    progress.Step();
  }
  return true;
}

bool ReadP4(TStream& stream, TBitmap& bitmap, TIOProgress& progress) {
  const std::int64_t bytes = (std::int64_t(bitmap.Width()) + 7) / 8;
  for (std::int32_t y = 0; y < bitmap.Height() && !progress.IsAborted(); ++y) {
    std::uint8_t* row = bitmap.RowStart(y);
    if (!stream.ReadExact(row, bytes)) return false;
    InvertBytes(row, row, std::size_t(bytes));
    progress.Step();
  }
  return true;
}

// P6 with a maximum of 255, the common case: samples land in the raster unscaled. A band
// of rows is read at once into a small buffer that stays in the processor's cache (or
// taken where the stream holds it in memory), and swapped from there into place: the raster's fresh pages are then written once, by the
// swap, instead of by the system's copy and again by an in-place swap.
bool ReadRgbBytes(TStream& stream, TBitmap& bitmap, TIOProgress& progress) {
  constexpr std::int64_t kBandBytes = 256 * 1024;
  const std::int64_t fileRowBytes = 3 * std::int64_t(bitmap.Width());
  const std::int32_t band = std::int32_t(std::clamp<std::int64_t>(kBandBytes / fileRowBytes, 1, bitmap.Height()));
  std::vector<std::uint8_t> buffer(std::size_t(fileRowBytes * band));
  for (std::int32_t y = 0; y < bitmap.Height() && !progress.IsAborted(); y += band) {
    const std::int32_t rows = std::min(band, bitmap.Height() - y);
    const std::uint8_t* from = stream.ReadInPlace(fileRowBytes * rows);
    if (!from) {
      if (!stream.ReadExact(buffer.data(), fileRowBytes * rows)) return false;
      from = buffer.data();
    }
    for (std::int32_t i = 0; i < rows; ++i) {
      SwapRedBlue(from + std::size_t(fileRowBytes) * std::size_t(i), bitmap.RowStart(y + i),
                  std::size_t(bitmap.Width()));
      progress.Step();
    }
  }
  return true;
}

// P5 and P6 other than the common case, a row at a time.
bool ReadBinarySamples(TStream& stream, TBitmap& bitmap, const TPnmHeader& h, TIOProgress& progress) {
  const TSampleScale scale(h.MaxValue);
  std::vector<std::uint8_t> line(std::size_t(h.FileRowBytes()));
  for (std::int32_t y = 0; y < bitmap.Height() && !progress.IsAborted(); ++y) {
    if (!stream.ReadExact(line.data(), std::int64_t(line.size()))) return false;
    DecodeBinaryRow(line.data(), bitmap.RowStart(y), bitmap.Width(), h, scale);
    progress.Step();
  }
  return true;
}

bool ReadRaster(TStream& stream, TBitmap& bitmap, const TPnmHeader& h, TIOProgress& progress) {
  if (h.Magic == "P1") return ReadP1(stream, bitmap, progress);
  if (h.Magic == "P4") return ReadP4(stream, bitmap, progress);
  if (h.IsAscii()) return ReadAsciiSamples(stream, bitmap, h.Samples(), TSampleScale(h.MaxValue), progress);
  if (h.Samples() == 3 && h.MaxValue == 255) return ReadRgbBytes(stream, bitmap, progress);
  return ReadBinarySamples(stream, bitmap, h, progress);
}

}  // namespace

bool ReadPnmHeader(TStream& stream, TImageParams& params, TIOProgress& progress, TPnmHeader& h) {
  params.PxmComments.clear();
  h = ReadHeader(stream, params.PxmComments);
  if (h.Width <= 0 || h.Height <= 0) {
    progress.Fail("anymap header has no valid width and height");
    return false;
  }
  if (!DimensionsAllowed(h.Width, h.Height)) {
    progress.Fail("image larger than the 2^28-pixel limit");
    return false;
  }
  params.ColorMap.clear();
  params.Width = std::int32_t(h.Width);
  params.Height = std::int32_t(h.Height);
  params.DpiX = DefaultDpiX();
  params.DpiY = DefaultDpiY();
  if (!h.Known()) {
    progress.Fail("unknown anymap type \"" + h.Magic + "\"");
    return false;
  }
  if (!h.IsBitmap() && (h.MaxValue < 1 || h.MaxValue > kMaxSampleValue)) {
    progress.Fail("anymap maximum sample value is not between 1 and 65535");
    return false;
  }
  params.BitsPerSample = h.IsBitmap() ? 1 : 8;
  params.SamplesPerPixel = h.Samples();
  return true;
}

void ReadPnmStream(TStream& stream, TBitmap& bitmap, TImageParams& params, TIOProgress& progress,
                   const TReadContext& context) {
  TPnmHeader h;
  if (!ReadPnmHeader(stream, params, progress, h) || context.ParamsOnly) return;
  if (!PnmDataCanHold(stream, h, progress)) return;
  bitmap = TBitmap(1, 1, h.IsBitmap() ? pxMono1 : pxRgb24);
  if (!bitmap.SetSize(params.Width, params.Height)) {
    progress.Fail("image larger than the 2^28-pixel limit");
    return;
  }
  progress.Begin(h.Height);
  if (!ReadRaster(stream, bitmap, h, progress)) progress.Fail(kPnmTruncated);
}

}  // namespace pictavo
