// Run-length coding of bitmap rows: 8-bit indices one a byte, 4-bit indices two a byte.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "formats/bmp.h"
#include "formats/bmp_layout.h"

namespace pictavo {

namespace {

// The largest count one byte can hold, for runs and literal chunks alike.
constexpr std::int64_t kMaxChunk = 255;

// What differs between the two encodings: how runs and literal chunks are packed.
struct TRle8Packing {
  static std::uint8_t* Run(std::uint8_t* out, std::int64_t length, std::uint8_t index) {
    *out++ = std::uint8_t(length);
    *out++ = index;
    return out;
  }
  static std::uint8_t* Literals(std::uint8_t* out, const std::uint8_t* idx, std::int64_t n) {
    // Absolute mode needs at least 3 pixels, since a zero byte followed by 0, 1 or 2 means end of
    // line, end of bitmap or delta. Shorter chunks go out as runs of one.
    if (n < 3) {
      for (std::int64_t i = 0; i < n; ++i) out = Run(out, 1, idx[i]);
      return out;
    }
    *out++ = 0;
    *out++ = std::uint8_t(n);
    std::memcpy(out, idx, std::size_t(n));
    out += n;
    // Absolute data is padded to an even byte count, so 5 indices take 2 + 5 + 1 bytes.
    if (n & 1) *out++ = 0;
    return out;
  }
};

struct TRle4Packing {
  static std::uint8_t* Run(std::uint8_t* out, std::int64_t length, std::uint8_t index) {
    *out++ = std::uint8_t(length);
    *out++ = std::uint8_t(index * 16 + index);
    return out;
  }
  static std::uint8_t* Literals(std::uint8_t* out, const std::uint8_t* idx, std::int64_t n) {
    if (n < 3) {
      *out++ = std::uint8_t(n);
      *out++ = std::uint8_t(idx[0] * 16 + (n == 2 ? idx[1] & 15 : 0));
      return out;
    }
    *out++ = 0;
    *out++ = std::uint8_t(n);
    const std::int64_t packed = (n + 1) / 2;
    for (std::int64_t i = 0; i < packed; ++i) {
      const std::uint8_t low = 2 * i + 1 < n ? idx[2 * i + 1] & 15 : 0;
      *out++ = std::uint8_t(idx[2 * i] * 16 + low);
    }
    // 5 indices pack into 3 bytes, padded to 4.
    if (packed & 1) *out++ = 0;
    return out;
  }
};

template <typename Packing>
std::int64_t EncodeRow(const std::uint8_t* idx, std::int32_t width, std::uint8_t* out) {
  std::uint8_t* const begin = out;
  // lit marks the first index not yet written and pos the scan; the indices between them are the
  // pending literals.
  std::int64_t pos = 0, lit = 0;
  auto flush = [&] {
    while (lit < pos) {
      const std::int64_t n = std::min(pos - lit, kMaxChunk);
      out = Packing::Literals(out, idx + lit, n);
      lit += n;
    }
  };
  while (pos < width) {
    if (pos - lit > kMaxChunk) flush();
    // Two equal neighbours start a run of up to 255, and the literals before it are flushed first.
    // For 5,5,5,7,8 this writes a run of 3, then 7 and 8 as two single runs, then the end of line:
    // 8 bytes in 8-bit mode.
    if (pos + 1 < width && idx[pos] == idx[pos + 1]) {
      flush();
      std::int64_t end = pos + 1;
      while (end < width && idx[end] == idx[pos] && end - pos < kMaxChunk) ++end;
      out = Packing::Run(out, end - pos, idx[pos]);
      lit = pos = end;
    } else {
      ++pos;
    }
  }
  flush();
  *out++ = 0;
  *out++ = 0;
  return out - begin;
}

// Walks the items of run-length data, writing pixels into a pxRgb24 raster from the
// bottom row up; every position is checked before a pixel is written.
class TRleDecoder {
 public:
  TRleDecoder(TBitmap& bitmap, const std::uint8_t* data, std::int64_t size, TIOProgress& progress,
              const std::vector<TBgrTriple>& colorMap, int bits)
      : bmp_(bitmap), data_(data), size_(size), progress_(progress), lut_(PaletteLookup(colorMap)), bits_(bits),
        stride_(PaddedRowBytes(bitmap.Width(), bits) * 8 / bits) {}

  void Run() {
    const std::int32_t height = bmp_.Height();
    while (true) {
      // Running out of data before an end code fails; finishing the last row or an end-of-bitmap
      // code ends quietly.
      if (pos_ + 2 > size_) return Fail("RLE data ends before the last row");
      const std::uint8_t count = data_[pos_], value = data_[pos_ + 1];
      pos_ += 2;
      if (count > 0) {
        if (!Encoded(count, value)) return;
      } else if (value == 0) {
        x_ = 0;
        ++rowsDone_;
        if (rowsDone_ >= height) return;
        if (progress_.Handler) progress_.Report(int(std::trunc(double(rowsDone_) * 100.0 / height)));
        if (progress_.IsAborted()) return;
      } else if (value == 1) {
        return;
      } else if (value == 2) {
        if (!Delta()) return;
      } else if (!Literal(value)) {
        return;
      }
    }
  }

 private:
  void Fail(const char* reason) { progress_.Fail(reason); }

  // Encoders commonly fill the padding of the stored row too; those pixels are dropped.
  bool Room(std::int64_t n) {
    if (x_ + n <= stride_) return true;
    Fail("RLE run past the end of the row");
    return false;
  }

  void Put(int index) {
    // Pixels past the picture's width, in the padding, only advance x.
    if (x_ >= bmp_.Width()) {
      ++x_;
      return;
    }
    const TBgrTriple c = lut_[std::size_t(index)];
    // rowsDone_ counts from the bottom, so row 0 is the raster's last.
    std::uint8_t* p = bmp_.RowStart(bmp_.Height() - 1 - rowsDone_) + 3 * std::int64_t(x_++);
    p[0] = c.Blue;
    p[1] = c.Green;
    p[2] = c.Red;
  }

  bool Encoded(int count, std::uint8_t value) {
    if (!Room(count)) return false;
    // In 4-bit runs the high nibble comes first and the two alternate: value 0x12 with count 3
    // gives 1, 2, 1.
    for (int i = 0; i < count; ++i) Put(bits_ == 8 ? value : (i & 1) ? value & 15 : value >> 4);
    return true;
  }

  bool Literal(int count) {
    const std::int64_t bytes = bits_ == 8 ? count : (count + 1) / 2;
    // Only the unpadded bytes must be present; the clamp below tolerates a missing pad byte at the
    // very end.
    const std::int64_t padded = bytes + (bytes & 1);
    if (pos_ + bytes > size_) {
      Fail("RLE data ends inside a literal run");
      return false;
    }
    if (!Room(count)) return false;
    const std::uint8_t* p = data_ + pos_;
    for (int i = 0; i < count; ++i) Put(bits_ == 8 ? p[i] : (i & 1) ? p[i / 2] & 15 : p[i / 2] >> 4);
    pos_ = std::min(pos_ + padded, size_);
    return true;
  }

  bool Delta() {
    if (pos_ + 2 > size_) {
      Fail("RLE data ends inside a delta");
      return false;
    }
    const int dx = data_[pos_], dy = data_[pos_ + 1];
    pos_ += 2;
    if (x_ + dx > stride_) {
      Fail("RLE delta past the end of the row");
      return false;
    }
    x_ += dx;
    // dy moves up the picture, since rows are counted from the bottom.
    rowsDone_ += dy;
    // A move past the top leaves nothing more to draw.
    return rowsDone_ < bmp_.Height();
  }

  TBitmap& bmp_;
  const std::uint8_t* data_;
  std::int64_t size_;
  TIOProgress& progress_;
  std::array<TBgrTriple, 256> lut_;
  int bits_;
  std::int64_t stride_;  // pixels that fit in one padded stored row
  std::int64_t pos_ = 0;
  std::int32_t x_ = 0;
  std::int32_t rowsDone_ = 0;
};

}  // namespace

std::int64_t EncodeRle8Row(const std::uint8_t* indices, std::int32_t width, std::uint8_t* out) {
  return EncodeRow<TRle8Packing>(indices, width, out);
}

std::int64_t EncodeRle4Row(const std::uint8_t* indices, std::int32_t width, std::uint8_t* out) {
  return EncodeRow<TRle4Packing>(indices, width, out);
}

void DecodeRle8(TBitmap& bitmap, const std::uint8_t* data, std::int64_t dataSize, TIOProgress& progress,
                const std::vector<TBgrTriple>& colorMap) {
  TRleDecoder(bitmap, data, dataSize, progress, colorMap, 8).Run();
}

void DecodeRle4(TBitmap& bitmap, const std::uint8_t* data, std::int64_t dataSize, TIOProgress& progress,
                const std::vector<TBgrTriple>& colorMap) {
  TRleDecoder(bitmap, data, dataSize, progress, colorMap, 4).Run();
}

}  // namespace pictavo
