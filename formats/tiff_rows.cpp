/*
 * Turns the bytes of one strip or tile into rows, one call at a time. The constructor picks the
 * decoder from the compression code and sizes the buffers: raw_ holds one decompressed stored row
 * (not needed when uncompressed), and expanded_ is sized only when samples need normalising. Next
 * runs Decompress, which points into the data, raw_ or the JPEG buffer, then Finish, which
 * normalises into expanded_ where needed. Every failure returns nullptr with a message in error_,
 * and reused buffers mean a returned row may be overwritten by the next call.
 */
#include "formats/tiff_rows.h"

#include <cstring>

#include "formats/packbits.h"
#include "formats/tiff_predictor.h"
#include "formats/tiff_jpeg.h"
#include "formats/tiff_tags.h"

namespace pictavo {

std::int64_t TTiffRowFormat::StoredRowBytes() const {
  // Rows are padded to whole bytes: width 10 with one 1-bit sample is 10 bits, giving (10+7)/8 = 2
  // bytes; width 10 with three 12-bit samples is 360 bits, giving 45 bytes.
  return (std::int64_t(Width) * BitsPerSample * SamplesPerPixel + 7) / 8;
}

std::int64_t TTiffRowFormat::ExpandedRowBytes() const {
  const TTiffSampleFormat f = Samples();
  if (!TiffSamplesNeedNormalising(f)) return StoredRowBytes();
  // Width 10 with three 12-bit samples decodes to 8 bits each, giving 10*3*1 = 30 bytes instead of
  // the stored 45.
  return std::int64_t(Width) * SamplesPerPixel * (TiffDecodedBits(f) / 8);
}

TTiffSampleFormat TTiffRowFormat::Samples() const {
  // Photometric 3 marks palette images, whose samples are indices and must not be scaled.
  return {BitsPerSample, SampleFormat, BigEndian, Photometric == 3};
}

TTiffRowSource::TTiffRowSource(const TTiffRowFormat& format, const std::uint8_t* data, std::size_t size)
    : f_(format), data_(data), size_(size), rowBytes_(format.StoredRowBytes()) {
  const bool fax = f_.Compression == cmCcittRle || f_.Compression == cmGroup3 || f_.Compression == cmGroup4;
  if (fax) {
    TFaxOptions o;
    o.Scheme = f_.Compression == cmCcittRle ? fsModifiedHuffman : f_.Compression == cmGroup3 ? fsGroup3 : fsGroup4;
    // Bit 0 of T4Options selects two-dimensional coding, and any fill order other than 1 reads
    // bits least significant first.
    o.TwoDimensional = (f_.T4Options & 1) != 0;
    o.LsbFirst = f_.FillOrder != 1;
    o.Width = f_.Width;
    fax_ = std::make_unique<TFaxDecoder>(o, data, size);
  }
  if (f_.Compression == cmJpeg) {
    // JPEG data are decoded whole here into jpegRows_; any error waits in error_ until the first
    // Decompress reports it.
    const TTiffJpegChunk jpeg{f_.JpegTables, f_.Photometric == 2, f_.Width, f_.SamplesPerPixel, f_.Rows};
    if (f_.BitsPerSample != 8)
      error_ = "JPEG compression with other than 8-bit samples";
    else
      DecodeTiffJpegChunk(jpeg, data, size, jpegRows_, error_);
  }
  if (f_.Compression == cmDeflate || f_.Compression == cmOldDeflate) inflater_ = std::make_unique<TTiffInflater>(data, size);
  // Uncompressed rows are used where they lie: sample expansion only reads them.
  if (f_.Compression != cmNone) raw_.resize(std::size_t(rowBytes_));
  if (TiffSamplesNeedNormalising(f_.Samples())) expanded_.resize(std::size_t(f_.ExpandedRowBytes()));
}

TTiffRowSource::~TTiffRowSource() {
  // Called with null data and zero sizes to release the decoder's state, which exists only once a
  // row was decoded.
  if (lzwState_ && f_.Lzw) f_.Lzw(nullptr, 0, 0, &lzwState_);
}

const std::uint8_t* TTiffRowSource::Decompress() {
  switch (f_.Compression) {
    case cmNone: {
      // The remaining bytes must hold a whole stored row.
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
      // The decoder keeps its place in lzwState_ across calls; its row is copied into raw_, where
      // the predictor is undone in place.
      const std::uint8_t* row = f_.Lzw(data_, std::int64_t(size_), rowBytes_, &lzwState_);
      if (!row) {
        error_ = "damaged LZW data";
        return nullptr;
      }
      std::memcpy(raw_.data(), row, raw_.size());
      return UndoPredictor() ? raw_.data() : nullptr;
    }
    case cmDeflate: case cmOldDeflate:
      if (!inflater_->NextRow(raw_.data(), raw_.size(), error_)) return nullptr;
      return UndoPredictor() ? raw_.data() : nullptr;
    case cmJpeg: {
      if (!error_.empty()) return nullptr;
      // With rowBytes_ 30 and jpegRow_ 4, the fifth row needs 150 decoded bytes.
      if (std::size_t((jpegRow_ + 1) * rowBytes_) > jpegRows_.size()) {
        error_ = "JPEG data hold fewer rows than the strip or tile";
        return nullptr;
      }
      return jpegRows_.data() + std::size_t(rowBytes_ * jpegRow_++);
    }
    case cmPackBits: {
      // UnpackBits fills one row and returns the bytes it consumed, negative when the data end
      // first.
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

bool TTiffRowSource::UndoPredictor() {
  bool known = true;
  // Predictor 2 undoes horizontal differences, 3 the floating-point predictor; any other value
  // leaves the row as decoded.
  if (f_.Predictor == 2)
    known = UndoHorizontalPredictor(raw_.data(), f_.Width, f_.SamplesPerPixel, f_.BitsPerSample, f_.BigEndian);
  else if (f_.Predictor == 3)
    known = UndoFloatPredictor(raw_.data(), f_.Width, f_.SamplesPerPixel, f_.BitsPerSample, f_.BigEndian,
                               predictorScratch_);
  if (!known)
    error_ = "predictor " + std::to_string(f_.Predictor) + " with " + std::to_string(f_.BitsPerSample) +
             "-bit samples is not supported";
  return known;
}

const std::uint8_t* TTiffRowSource::Finish(const std::uint8_t* row) {
  if (expanded_.empty()) return row;
  // The count is samples, not pixels: Width times SamplesPerPixel.
  NormaliseTiffSamples(row, std::int64_t(f_.Width) * f_.SamplesPerPixel, f_.Samples(), expanded_.data());
  return expanded_.data();
}

const std::uint8_t* TTiffRowSource::NextInPlace(std::int32_t count) {
  const std::int64_t bytes = rowBytes_ * count;
  // With rowBytes_ 30 and count 16, at least 480 bytes must remain past pos_.
  if (f_.Compression != cmNone || !expanded_.empty() || std::int64_t(size_ - pos_) < bytes) return nullptr;
  const std::uint8_t* rows = data_ + pos_;
  pos_ += std::size_t(bytes);
  return rows;
}

bool TTiffRowSource::Skip(std::int64_t count) {
  if (f_.Compression == cmNone) {
    // Only uncompressed rows can be passed by moving pos_; compressed ones are decoded row by row,
    // since each decoder keeps its place only by reading.
    if (std::int64_t(size_ - pos_) >= rowBytes_ * count) {
      pos_ += std::size_t(rowBytes_ * count);
      return true;
    }
    error_ = "strip or tile holds fewer bytes than its rows need";
    return false;
  }
  for (std::int64_t i = 0; i < count; ++i)
    if (!Next()) return false;
  return true;
}

const std::uint8_t* TTiffRowSource::Next() {
  const std::uint8_t* row = Decompress();
  return row ? Finish(row) : nullptr;
}

}  // namespace pictavo
