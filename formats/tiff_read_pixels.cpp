#include "formats/tiff_read_pixels.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <span>
#include <string>

#include "formats/tiff_convert.h"
#include "formats/tiff_rows.h"

namespace pictavo {

namespace {

TTiffSampleFormat SamplesOf(const TTiffInfo& i) {
  return {i.BitsPerSample, i.SampleFormat, i.BigEndian, i.Photometric == 3};
}

// Row buffers are sized from tags alone, before any data is seen: a width within the
// image limit times thousands of samples must not decide what is allocated.
bool RowSizeAllowed(const TTiffInfo& i) {
  constexpr std::int64_t kMaxRowBytes = std::int64_t(1) << 26;
  const std::int64_t width = i.TileWidth > 0 ? i.TileWidth : i.Width;
  const std::int64_t sampleBytes = std::max<std::int64_t>(1, (std::int64_t(i.BitsPerSample) + 7) / 8);
  const auto samples = CheckedMul(width, i.SamplesPerPixel);
  const auto bytes = samples ? CheckedMul(*samples, sampleBytes) : std::nullopt;
  return bytes && *bytes <= kMaxRowBytes;
}

// YCbCr data this reader converts itself: libjpeg turns JPEG-compressed data into RGB.
bool OwnYCbCr(const TTiffInfo& i) { return i.Photometric == 6 && i.Compression != cmJpeg; }

// The conversion of a YCbCr image; the reason it cannot be decoded, or empty.
std::string PrepareYCbCr(const TTiffPixelJob& job, TTiffYCbCr& ycbcr) {
  if (std::string reason = ReadTiffYCbCr(job.Dir, ycbcr); !reason.empty()) return reason;
  if (!ycbcr.Subsampled()) return {};
  // Data units span rows, so neither the planes nor a row predictor can be taken apart.
  if (job.Info.PlanarConfig == 2) return "subsampled YCbCr in separate planes is not supported";
  if (job.Info.Predictor != 1) return "a predictor on subsampled YCbCr is not supported";
  return {};
}

TTiffPixelLayout LayoutOf(const TTiffPixelJob& job, const TTiffYCbCr* ycbcr) {
  const TTiffInfo& i = job.Info;
  TTiffPixelLayout l;
  // libjpeg hands over YCbCr data already turned into RGB.
  l.Photometric = i.Compression == cmJpeg && i.Photometric == 6 ? 2 : i.Photometric;
  l.BitsPerSample = TiffDecodedBits(SamplesOf(i));
  l.SamplesPerPixel = i.SamplesPerPixel;
  l.Compression = i.Compression;
  l.ExtraSamples = i.ExtraSamples;
  l.BigEndian = i.BigEndian;
  l.TwelveBitGray = i.Software.compare(0, 15, "Look@Molli v1.1") == 0;
  l.Palette = &job.Palette;
  l.YCbCr = ycbcr;
  return l;
}

TTiffRowFormat RowFormatOf(const TTiffPixelJob& job, std::int32_t width, std::uint32_t samples, std::int64_t rows) {
  const TTiffInfo& i = job.Info;
  TTiffRowFormat f;
  f.Compression = i.Compression;
  f.FillOrder = i.FillOrder;
  f.T4Options = i.T4Options;
  f.Predictor = i.Predictor;
  f.BitsPerSample = i.BitsPerSample;
  f.SampleFormat = i.SampleFormat;
  f.SamplesPerPixel = samples;
  f.Photometric = i.Photometric;
  f.Width = width;
  f.BigEndian = i.BigEndian;
  f.Lzw = job.Lzw;
  f.Rows = rows;
  f.JpegTables = &job.JpegTables;
  return f;
}

std::uint8_t ReverseBits(std::uint8_t b) {
  b = std::uint8_t((b & 0xF0) >> 4 | (b & 0x0F) << 4);
  b = std::uint8_t((b & 0xCC) >> 2 | (b & 0x33) << 2);
  return std::uint8_t((b & 0xAA) >> 1 | (b & 0x55) << 1);
}

// One strip or tile whole: `count` bytes, or up to the end of the stream when the count
// is missing or 0. The bytes are taken in place where the stream holds them in memory
// and need no change, else read into `buf`.
std::span<const std::uint8_t> ReadChunk(const TTiffPixelJob& job, std::uint64_t offset, std::uint64_t count,
                                        std::vector<std::uint8_t>& buf) {
  const std::int64_t size = job.Stream.Size();
  if (offset >= std::uint64_t(size)) {
    job.Progress.Fail("strip or tile offset past the end of the file");
    return {};
  }
  const std::int64_t left = size - std::int64_t(offset);
  const std::int64_t n = count == 0 || count > std::uint64_t(left) ? left : std::int64_t(count);
  job.Stream.Seek(std::int64_t(offset));
  // The fax and JPEG decoders take the bit order as it is stored; under every other
  // compression, whatever the depth, the stored bytes (compressed ones included) have
  // each byte's bits reversed.
  const TTiffInfo& i = job.Info;
  const bool ownBitOrder = (i.Compression >= cmCcittRle && i.Compression <= cmGroup4) || i.Compression == cmJpeg;
  const bool reversed = i.FillOrder == 2 && !ownBitOrder;
  if (!reversed)
    if (const std::uint8_t* bytes = job.Stream.ReadInPlace(n)) return {bytes, std::size_t(n)};
  buf.resize(std::size_t(n));
  if (!job.Stream.ReadExact(buf.data(), n)) {
    job.Progress.Fail("strip or tile could not be read");
    return {};
  }
  if (reversed)
    for (std::uint8_t& b : buf) b = ReverseBits(b);
  return buf;
}

bool ReadArrays(const TTiffPixelJob& job, std::uint16_t offsetsTag, std::uint16_t countsTag, TTiffChunkArrays& a) {
  if (!job.Dir.Array(offsetsTag, a.Offsets) || !job.Dir.Array(countsTag, a.Counts)) {
    job.Progress.Fail("strip or tile tables lie past the end of the file");
    return false;
  }
  return true;
}

std::uint64_t CountAt(const TTiffChunkArrays& a, std::size_t i) { return i < a.Counts.size() ? a.Counts[i] : 0; }

std::uint32_t StripRows(const TTiffInfo& info) {
  return info.RowsPerStrip == 0 || info.RowsPerStrip > info.Height ? info.Height : info.RowsPerStrip;
}

std::uint8_t* AlphaRow(const TTiffPixelJob& job, std::int32_t y) { return job.Mask ? job.Mask->Row(y) : nullptr; }

}  // namespace

// One strip or tile as rows of interleaved samples. With separate planes, the same chunk
// of every plane (planes `stride` chunks apart) is read and the planes' rows interleaved.
// Subsampled YCbCr comes as rows of data units, each spread into several pixel rows.
class TTiffChunkRows {
 public:
  TTiffChunkRows(const TTiffPixelJob& job, std::int32_t width, std::uint32_t sampleBytes, const TTiffYCbCr* ycbcr)
      : job_(job), width_(width), sampleBytes_(sampleBytes),
        chunks_(Planar(job.Info) ? job.Info.SamplesPerPixel : 1) {
    if (chunks_.size() > 1) chunky_.resize(std::size_t(width) * chunks_.size() * sampleBytes);
    if (ycbcr && ycbcr->Subsampled()) {
      ycbcr_ = ycbcr;
      upsampler_ = std::make_unique<TYCbCrUpsampler>(*ycbcr, width);
    }
  }
  static bool Planar(const TTiffInfo& i) { return i.PlanarConfig == 2 && i.SamplesPerPixel > 1; }
  std::size_t Planes() const { return chunks_.size(); }

  bool Open(const TTiffChunkArrays& a, std::size_t index, std::size_t stride, std::int64_t rows) {
    planes_.clear();
    line_ = 0;
    const std::uint32_t samples = Planes() > 1 ? 1 : job_.Info.SamplesPerPixel;
    const TTiffRowFormat format = ycbcr_ ? UnitRowFormat(rows) : RowFormatOf(job_, width_, samples, rows);
    for (std::size_t p = 0; p < Planes(); ++p) {
      const std::size_t at = p * stride + index;
      const std::span<const std::uint8_t> chunk = ReadChunk(job_, a.Offsets[at], CountAt(a, at), chunks_[p]);
      if (chunk.empty()) return false;
      planes_.push_back(std::make_unique<TTiffRowSource>(format, chunk.data(), chunk.size()));
    }
    return true;
  }

  // `count` stored rows one after another, taken where the chunk holds them; nullptr when
  // they need decoding or converting first, or run past the chunk.
  const std::uint8_t* InPlace(std::int32_t count) {
    return Planes() == 1 && !upsampler_ ? planes_[0]->NextInPlace(count) : nullptr;
  }

  // Passes over `count` rows; false with the progress link failed.
  bool Skip(std::int32_t count) {
    if (Planes() == 1 && !upsampler_) {
      if (planes_[0]->Skip(count)) return true;
      job_.Progress.Fail(planes_[0]->Error());
      return false;
    }
    for (std::int32_t i = 0; i < count; ++i)
      if (!Next()) return false;
    return true;
  }

  // The next row, or nullptr with the progress link failed.
  const std::uint8_t* Next() {
    if (upsampler_) return NextFromUnits();
    for (std::size_t p = 0; p < Planes(); ++p) {
      const std::uint8_t* row = planes_[p]->Next();
      if (!row) {
        job_.Progress.Fail(planes_[p]->Error());
        return nullptr;
      }
      if (Planes() == 1) return row;
      for (std::int32_t x = 0; x < width_; ++x)
        std::memcpy(&chunky_[(std::size_t(x) * Planes() + p) * sampleBytes_], row + std::size_t(x) * sampleBytes_,
                    sampleBytes_);
    }
    return chunky_.data();
  }

 private:
  // A row of data units read as one stored row whose "pixels" are the units.
  TTiffRowFormat UnitRowFormat(std::int64_t rows) const {
    const std::uint32_t h = ycbcr_->Horizontal, v = ycbcr_->Vertical;
    return RowFormatOf(job_, std::int32_t((std::int64_t(width_) + h - 1) / h), ycbcr_->UnitBytes(),
                       (rows + v - 1) / v);
  }

  const std::uint8_t* NextFromUnits() {
    if (line_ == 0 && !(units_ = planes_[0]->Next())) {
      job_.Progress.Fail(planes_[0]->Error());
      return nullptr;
    }
    const std::uint8_t* row = upsampler_->Row(units_, line_);
    line_ = (line_ + 1) % ycbcr_->Vertical;
    return row;
  }

  const TTiffPixelJob& job_;
  std::int32_t width_;
  std::uint32_t sampleBytes_;
  std::vector<std::vector<std::uint8_t>> chunks_;
  std::vector<std::unique_ptr<TTiffRowSource>> planes_;
  std::vector<std::uint8_t> chunky_;
  const TTiffYCbCr* ycbcr_ = nullptr;
  std::unique_ptr<TYCbCrUpsampler> upsampler_;
  const std::uint8_t* units_ = nullptr;
  std::uint32_t line_ = 0;
};

namespace {

// Bytes of one decoded sample when planes must be interleaved; false, with the progress
// link failed, for 1-bit samples in separate planes.
bool PlaneSampleBytes(const TTiffPixelJob& job, const TTiffPixelLayout& layout, std::uint32_t& bytes) {
  bytes = layout.BitsPerSample / 8;
  if (bytes > 0 || !TTiffChunkRows::Planar(job.Info)) return true;
  job.Progress.Fail("separate planes of 1-bit samples are not supported");
  return false;
}

void ReadStrips(const TTiffPixelJob& job, TTiffConverter convert, const TTiffPixelLayout& layout) {
  TTiffStripWalker strips(job, layout);
  if (!strips.Start()) return;
  for (std::int32_t y = 0; y < job.Bitmap.Height(); ++y) {
    const std::uint8_t* row = strips.Next();
    if (!row) return;
    convert(row, job.Bitmap.RowStart(y), AlphaRow(job, y), job.Bitmap.Width(), layout);
    job.Progress.Step();
    if (job.Progress.IsAborted()) return;
  }
}

void ReadTiles(const TTiffPixelJob& job, TTiffConverter convert, const TTiffPixelLayout& layout) {
  const TTiffInfo& info = job.Info;
  if (info.TileWidth <= 0 || info.TileLength <= 0) return job.Progress.Fail("tile width and length must both be above 0");
  if (!DimensionsAllowed(info.TileWidth, info.TileLength)) return job.Progress.Fail("tile larger than the 2^28-pixel limit");
  const bool mono = job.Bitmap.PixelFormat() == pxMono1;
  if (mono && info.TileWidth % 8 != 0) return job.Progress.Fail("black-and-white tiles must be a multiple of 8 pixels wide");
  std::uint32_t sampleBytes;
  if (!PlaneSampleBytes(job, layout, sampleBytes)) return;
  TTiffChunkArrays a;
  if (!ReadArrays(job, tgTileOffsets, tgTileByteCounts, a)) return;
  if (a.Offsets.empty() && !ReadArrays(job, tgStripOffsets, tgStripByteCounts, a)) return;
  const std::int32_t width = job.Bitmap.Width(), height = job.Bitmap.Height();
  const std::int32_t tw = std::int32_t(info.TileWidth), th = std::int32_t(info.TileLength);
  const std::int64_t across = (width + std::int64_t(tw) - 1) / tw;
  const std::int64_t down = (height + std::int64_t(th) - 1) / th;
  TTiffChunkRows rows(job, tw, sampleBytes, layout.YCbCr);
  if (std::int64_t(a.Offsets.size()) / std::int64_t(rows.Planes()) < across * down)
    return job.Progress.Fail("the file holds fewer tiles than the image needs");
  job.Progress.Begin(down * th);
  std::vector<std::uint8_t> pixels(std::size_t(PaddedRowBytes(tw, BitsPerPixel(job.Bitmap.PixelFormat())))),
      alpha(job.Mask ? std::size_t(tw) : 0);
  for (std::int64_t t = 0; t < across * down; ++t) {
    const std::int32_t col = std::int32_t((t % across) * tw), top = std::int32_t((t / across) * th);
    if (!rows.Open(a, std::size_t(t), std::size_t(across * down), th)) return;
    const std::int32_t visible = std::min(tw, width - col);
    for (std::int32_t r = 0; r < th && top + r < height; ++r) {
      const std::uint8_t* row = rows.Next();
      if (!row) return;
      convert(row, pixels.data(), job.Mask ? alpha.data() : nullptr, tw, layout);
      std::uint8_t* dst = job.Bitmap.RowStart(top + r);
      if (mono)
        std::memcpy(dst + col / 8, pixels.data(), (std::size_t(visible) + 7) / 8);
      else
        std::memcpy(dst + std::size_t(col) * 3, pixels.data(), std::size_t(visible) * 3);
      if (job.Mask) std::memcpy(job.Mask->Row(top + r) + col, alpha.data(), std::size_t(visible));
      if (t % across == across - 1) job.Progress.Step();
      if (job.Progress.IsAborted()) return;
    }
  }
}

}  // namespace

TTiffStripWalker::TTiffStripWalker(const TTiffPixelJob& job, const TTiffPixelLayout& layout)
    : job_(job), layout_(layout) {}

TTiffStripWalker::~TTiffStripWalker() = default;

bool TTiffStripWalker::Start() {
  std::uint32_t sampleBytes;
  if (!PlaneSampleBytes(job_, layout_, sampleBytes)) return false;
  if (!ReadArrays(job_, tgStripOffsets, tgStripByteCounts, arrays_)) return false;
  rowsPerStrip_ = StripRows(job_.Info);
  perPlane_ = (std::size_t(job_.Info.Height) + rowsPerStrip_ - 1) / rowsPerStrip_;
  rows_ = std::make_unique<TTiffChunkRows>(job_, std::int32_t(job_.Info.Width), sampleBytes, layout_.YCbCr);
  return true;
}

bool TTiffStripWalker::OpenNextStrip() {
  if (strip_ >= perPlane_ || (rows_->Planes() - 1) * perPlane_ + strip_ >= arrays_.Offsets.size()) {
    job_.Progress.Fail("the file holds fewer strips than the image needs");
    return Broken();
  }
  stripEnd_ = std::int32_t(std::min<std::int64_t>(job_.Info.Height, std::int64_t(y_) + rowsPerStrip_));
  return rows_->Open(arrays_, strip_++, perPlane_, stripEnd_ - y_) || Broken();
}

bool TTiffStripWalker::Broken() {
  broken_ = true;
  return false;
}

const std::uint8_t* TTiffStripWalker::Next() {
  if (broken_ || (y_ == stripEnd_ && !OpenNextStrip())) return nullptr;
  const std::uint8_t* row = rows_->Next();
  if (row)
    ++y_;
  else
    Broken();
  return row;
}

bool TTiffStripWalker::Seek(std::int32_t y) {
  if (broken_) return false;
  strip_ = std::size_t(y) / rowsPerStrip_;
  y_ = stripEnd_ = std::int32_t(strip_ * rowsPerStrip_);
  if (!OpenNextStrip() || !rows_->Skip(y - y_)) return Broken();
  y_ = y;
  return true;
}

const std::uint8_t* TTiffStripWalker::NextInPlace(std::int32_t count) {
  if (broken_ || (y_ == stripEnd_ && !OpenNextStrip())) return nullptr;
  if (stripEnd_ - y_ < count) return nullptr;
  const std::uint8_t* rows = rows_->InPlace(count);
  if (rows) y_ += count;
  return rows;
}

bool PrepareTiffPixels(const TTiffPixelJob& job, TPixelFormat& format) {
  if (const std::string refusal = TiffSampleRefusal(SamplesOf(job.Info)); !refusal.empty()) {
    job.Progress.Fail(refusal);
    return false;
  }
  if (!RowSizeAllowed(job.Info)) {
    job.Progress.Fail("a row of more than 2^26 bytes (a limit of this reader)");
    return false;
  }
  TTiffYCbCr ycbcr;
  if (const std::string refusal = OwnYCbCr(job.Info) ? PrepareYCbCr(job, ycbcr) : ""; !refusal.empty()) {
    job.Progress.Fail(refusal);
    return false;
  }
  const TTiffPixelLayout layout = LayoutOf(job, OwnYCbCr(job.Info) ? &ycbcr : nullptr);
  if (!ChooseTiffConverter(layout)) {
    job.Progress.Fail("photometric " + std::to_string(layout.Photometric) + " with " +
                      std::to_string(layout.SamplesPerPixel) + " samples of " + std::to_string(job.Info.BitsPerSample) +
                      " bits cannot be decoded");
    return false;
  }
  format = TiffPixelFormat(layout);
  return true;
}

TTiffDecodePlan::TTiffDecodePlan(const TTiffPixelJob& job) {
  // Checked by PrepareTiffPixels.
  const bool ownYCbCr = OwnYCbCr(job.Info) && PrepareYCbCr(job, YCbCr).empty();
  Layout = LayoutOf(job, ownYCbCr ? &YCbCr : nullptr);
  Convert = ChooseTiffConverter(Layout);
}

void ReadTiffPixels(const TTiffPixelJob& request) {
  const TTiffDecodePlan plan(request);
  // A mask no converter writes stays uniformly opaque and so costs no memory.
  TTiffPixelJob job = request;
  if (!TiffLayoutCarriesAlpha(plan.Layout)) job.Mask = nullptr;
  job.Progress.Begin(job.Bitmap.Height());
  if (job.Info.TileWidth > 0 || job.Info.TileLength > 0)
    ReadTiles(job, plan.Convert, plan.Layout);
  else if (!job.Dir.Has(tgStripOffsets))
    job.Progress.Fail("the image has no strips");
  else
    ReadStrips(job, plan.Convert, plan.Layout);
}

}  // namespace pictavo
