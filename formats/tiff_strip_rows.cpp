// A stripped TIFF image handed out band by band for a conversion that never holds the
// whole picture. Rows already in the row source's form (8-bit R,G,B; 1-bit rows with a
// set bit white) go out where the file holds them when their strip is uncompressed;
// every other layout goes through the whole reader's converters a row at a time.
#include <algorithm>
#include <cstring>
#include <optional>
#include <vector>

#include "formats/tiff.h"
#include "formats/tiff_image.h"
#include "formats/tiff_read_pixels.h"

namespace pictavo {

namespace {

// Converted bands stay small enough to sit in the cache while the writer takes them.
constexpr std::int64_t kBandBytes = 256 * 1024;

bool IsFax(std::uint32_t compression) { return compression >= cmCcittRle && compression <= cmGroup4; }

class TTiffStripRows final : public TRowSource {
 public:
  enum TOpened { opStreamed, opDeclined, opFailed };

  TTiffStripRows(TStream& stream, const TIOProgress& progress)
      : TRowSource({}), stream_(stream), progress_(progress), image_(stream) {}

  TOpened Open(TImageParams& params, TImageMask* mask) {
    std::int32_t count = 0;
    if (!image_.Open(count, progress_, &params)) return progress_.IsAborted() ? opFailed : opDeclined;
    params.TiffImageCount = count;
    if (!Streamable(params)) return opDeclined;
    palette_ = params.ColorMap;
    job_.emplace(TTiffPixelJob{stream_, image_.Dir(), image_.Info(), palette_, TiffLzwDecoderFor(params), tables_,
                               unused_, nullptr, progress_});
    if (!Decodable()) return opDeclined;
    plan_.emplace(*job_);
    // Alpha kept in a mask is a whole-picture result.
    if (mask && TiffLayoutCarriesAlpha(plan_->Layout)) return opDeclined;
    strips_.emplace(*job_, plan_->Layout);
    if (!strips_->Start()) return opFailed;
    ChooseLayout();
    if (mask) mask->ResetOpaque(layout_.Width, layout_.Height);
    return opStreamed;
  }

  TRowBand Rows(std::int32_t y, std::int32_t count) override {
    const std::int64_t rowBytes = layout_.RowBytes();
    if (y != next_ && !failed_) failed_ = !strips_->Seek(y);
    next_ = y + count;
    if (!failed_ && copies_)
      if (const std::uint8_t* rows = strips_->NextInPlace(count)) return {rows, rowBytes, count};
    if (band_.size() < std::size_t(rowBytes * count)) band_.resize(std::size_t(rowBytes * count));
    for (std::int32_t i = 0; i < count && !failed_; ++i) {
      const std::uint8_t* row = strips_->Next();
      failed_ = !row || progress_.IsAborted();
      if (failed_) break;
      std::uint8_t* out = band_.data() + rowBytes * i;
      if (copies_)
        std::memcpy(out, row, std::size_t(rowBytes));
      else
        plan_->Convert(row, out, nullptr, layout_.Width, plan_->Layout);
    }
    if (failed_) std::memset(band_.data(), 0, std::size_t(rowBytes * count));
    return {band_.data(), rowBytes, count};
  }

  std::int32_t PreferredRows() const override { return preferred_; }
  // Uncompressed strips used where they lie are found by their offsets, so a writer may
  // go bottom-up.
  bool RandomAccess() const override { return randomAccess_; }

 private:
  // The layouts the strip walker reads, upright as stored.
  bool Streamable(const TImageParams& params) {
    const TTiffInfo& info = image_.Info();
    const bool turned = params.TiffEnableAdjustOrientation && info.Orientation >= 2 && info.Orientation <= 8;
    return info.Compression != cmOldJpeg && info.TileWidth <= 0 && info.TileLength <= 0 && !turned &&
           image_.Dir().Has(tgStripOffsets) && info.Width > 0 && info.Height > 0 &&
           DimensionsAllowed(info.Width, info.Height) && image_.Dir().Bytes(tgJpegTables, tables_);
  }

  // Whatever the whole reader would refuse it also reports itself, with its own reason.
  bool Decodable() {
    TLocalProgress probe;
    const TTiffPixelJob job{stream_, image_.Dir(), image_.Info(), palette_, job_->Lzw, tables_, unused_, nullptr,
                            probe.Link};
    TPixelFormat format;
    return PrepareTiffPixels(job, format) && TiffDataPlausible(image_.Info(), stream_.Size());
  }

  void ChooseLayout() {
    const TTiffPixelLayout& l = plan_->Layout;
    const TPixelFormat format = TiffPixelFormat(l);
    const bool rgb = l.Photometric == 2 && l.BitsPerSample == 8 && l.SamplesPerPixel == 3;
    // The fax decoders deliver 1 for white, stored rows follow the photometric.
    const bool mono = format == pxMono1 && (l.Photometric == 0) == IsFax(l.Compression);
    copies_ = rgb || mono;
    layout_ = {std::int32_t(image_.Info().Width), std::int32_t(image_.Info().Height), format, rgb};
    const TTiffInfo& info = image_.Info();
    randomAccess_ = info.Compression == cmNone && info.FillOrder != 2 &&
                    (info.PlanarConfig != 2 || info.SamplesPerPixel == 1) &&
                    !(plan_->Layout.YCbCr && plan_->Layout.YCbCr->Subsampled());
    const bool inPlace = copies_ && info.Compression == cmNone;
    const std::int32_t rowsPerStrip = std::int32_t(std::min<std::uint32_t>(strips_->RowsPerStrip(), image_.Info().Height));
    preferred_ = inPlace ? rowsPerStrip
                         : std::int32_t(std::clamp<std::int64_t>(kBandBytes / std::max<std::int64_t>(layout_.RowBytes(), 1), 1,
                                                                 rowsPerStrip));
  }

  TStream& stream_;
  // The source outlives the caller's link object; failures still reach its flag.
  TIOProgress progress_;
  TTiffImage image_;
  std::vector<TBgrTriple> palette_;
  std::vector<std::uint8_t> tables_;
  TBitmap unused_;
  std::optional<TTiffPixelJob> job_;
  std::optional<TTiffDecodePlan> plan_;
  std::optional<TTiffStripWalker> strips_;
  bool copies_ = false, failed_ = false, randomAccess_ = false;
  std::int32_t preferred_ = 1, next_ = 0;
  std::vector<std::uint8_t> band_;
};

}  // namespace

std::unique_ptr<TRowSource> OpenTiffRowSource(TStream& stream, TImageParams& params, TImageMask* mask,
                                              TIOProgress& progress) {
  const std::int64_t start = stream.Position();
  auto source = std::make_unique<TTiffStripRows>(stream, progress);
  switch (source->Open(params, mask)) {
    case TTiffStripRows::opStreamed: return source;
    case TTiffStripRows::opDeclined: stream.Seek(start); return nullptr;
    case TTiffStripRows::opFailed: return nullptr;
  }
  return nullptr;
}

}  // namespace pictavo
