#include "formats/tiff_rows.h"

#include <cstring>

#include "formats/packbits.h"
#include "formats/tiff_jpeg.h"
#include "formats/tiff_tags.h"

namespace pictavo {

std::int64_t TTiffRowFormat::StoredRowBytes() const {
  return (std::int64_t(Width) * BitsPerSample * SamplesPerPixel + 7) / 8;
}

std::int64_t TTiffRowFormat::ExpandedRowBytes() const {
  if (BitsPerSample == 4) return 2 * StoredRowBytes();
  if (BitsPerSample > 1 && BitsPerSample < 8) return std::int64_t(Width) * SamplesPerPixel;
  return StoredRowBytes();
}

void UndoHorizontalPredictor(std::uint8_t* row, std::int32_t width, std::uint32_t samples,
                             std::uint32_t bitsPerSample, bool bigEndian) {
  const std::int64_t n = std::int64_t(width) * samples;
  if (bitsPerSample == 8) {
    for (std::int64_t i = samples; i < n; ++i) row[i] = std::uint8_t(row[i] + row[i - samples]);
  } else if (bitsPerSample == 16) {
    auto get = [&](std::int64_t i) {
      return bigEndian ? std::uint16_t(row[2 * i] << 8 | row[2 * i + 1]) : std::uint16_t(row[2 * i] | row[2 * i + 1] << 8);
    };
    for (std::int64_t i = samples; i < n; ++i) {
      const std::uint16_t v = std::uint16_t(get(i) + get(i - samples));
      row[2 * i + (bigEndian ? 0 : 1)] = std::uint8_t(v >> 8);
      row[2 * i + (bigEndian ? 1 : 0)] = std::uint8_t(v);
    }
  }
}

TTiffRowSource::TTiffRowSource(const TTiffRowFormat& format, const std::uint8_t* data, std::size_t size)
    : f_(format), data_(data), size_(size), rowBytes_(format.StoredRowBytes()) {
  const bool fax = f_.Compression == cmCcittRle || f_.Compression == cmGroup3 || f_.Compression == cmGroup4;
  if (fax) {
    TFaxOptions o;
    o.Scheme = f_.Compression == cmCcittRle ? fsModifiedHuffman : f_.Compression == cmGroup3 ? fsGroup3 : fsGroup4;
    o.TwoDimensional = (f_.T4Options & 1) != 0;
    o.LsbFirst = f_.FillOrder != 1;
    o.Width = f_.Width;
    fax_ = std::make_unique<TFaxDecoder>(o, data, size);
  }
  if (f_.Compression == cmJpeg) {
    const TTiffJpegChunk jpeg{f_.JpegTables, f_.Photometric == 2, f_.Width, f_.SamplesPerPixel, f_.Rows};
    if (f_.BitsPerSample != 8)
      error_ = "JPEG compression with other than 8-bit samples";
    else
      DecodeTiffJpegChunk(jpeg, data, size, jpegRows_, error_);
  }
  // Uncompressed rows are used where they lie: sample expansion only reads them.
  if (f_.Compression != cmNone) raw_.resize(std::size_t(rowBytes_));
  if (f_.ExpandedRowBytes() != rowBytes_) expanded_.resize(std::size_t(f_.ExpandedRowBytes()));
}

TTiffRowSource::~TTiffRowSource() {
  if (lzwState_ && f_.Lzw) f_.Lzw(nullptr, 0, 0, &lzwState_);
}

const std::uint8_t* TTiffRowSource::Decompress() {
  switch (f_.Compression) {
    case cmNone: {
      if (std::int64_t(size_ - pos_) < rowBytes_) {
        error_ = "strip or tile holds fewer bytes than its rows need";
        return nullptr;
      }
      const std::uint8_t* row = data_ + pos_;
      pos_ += std::size_t(rowBytes_);
      return row;
    }
    case cmCcittRle: case cmGroup3: case cmGroup4:
      if (f_.BitsPerSample != 1 || f_.SamplesPerPixel != 1) {
        error_ = "fax compression on an image that is not black and white";
        return nullptr;
      }
      if (!fax_->DecodeRow(raw_.data())) {
        error_ = fax_->Error();
        return nullptr;
      }
      return raw_.data();
    case cmLzw: {
      const std::uint8_t* row = f_.Lzw(data_, std::int64_t(size_), rowBytes_, &lzwState_);
      if (!row) {
        error_ = "damaged LZW data";
        return nullptr;
      }
      std::memcpy(raw_.data(), row, raw_.size());
      if (f_.Predictor == 2) UndoHorizontalPredictor(raw_.data(), f_.Width, f_.SamplesPerPixel, f_.BitsPerSample, f_.BigEndian);
      return raw_.data();
    }
    case cmJpeg: {
      if (!error_.empty()) return nullptr;
      if (std::size_t((jpegRow_ + 1) * rowBytes_) > jpegRows_.size()) {
        error_ = "JPEG data hold fewer rows than the strip or tile";
        return nullptr;
      }
      return jpegRows_.data() + std::size_t(rowBytes_ * jpegRow_++);
    }
    case cmPackBits: {
      const std::ptrdiff_t used = UnpackBits(data_ + pos_, size_ - pos_, raw_.data(), raw_.size());
      if (used < 0) {
        error_ = "PackBits data end inside a row";
        return nullptr;
      }
      pos_ += std::size_t(used);
      return raw_.data();
    }
    default:
      error_ = "compression " + std::to_string(f_.Compression) + " is not supported";
      return nullptr;
  }
}

const std::uint8_t* TTiffRowSource::Finish(const std::uint8_t* row) {
  if (expanded_.empty()) return row;
  const std::uint32_t bits = f_.BitsPerSample;
  if (bits == 4) {
    const bool gray = f_.Photometric == 0 || f_.Photometric == 1;
    for (std::int64_t i = 0; i < rowBytes_; ++i) {
      const std::uint8_t hi = row[i] >> 4, lo = row[i] & 15;
      expanded_[std::size_t(2 * i)] = gray ? std::uint8_t(hi << 4) : hi;
      expanded_[std::size_t(2 * i + 1)] = gray ? std::uint8_t(lo << 4) : lo;
    }
    return expanded_.data();
  }
  const std::uint32_t mask = (1u << bits) - 1;
  std::uint64_t bitPos = 0;
  for (std::uint8_t& out : expanded_) {
    // A sample may straddle two bytes; read two and take the bits in place.
    const std::size_t at = std::size_t(bitPos >> 3);
    const std::uint32_t pair = std::uint32_t(row[at]) << 8 | (at + 1 < std::size_t(rowBytes_) ? row[at + 1] : 0u);
    out = std::uint8_t((pair >> (16 - bits - (bitPos & 7))) & mask);
    bitPos += bits;
  }
  return expanded_.data();
}

const std::uint8_t* TTiffRowSource::Next() {
  const std::uint8_t* row = Decompress();
  return row ? Finish(row) : nullptr;
}

}  // namespace pictavo
