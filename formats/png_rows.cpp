// A PNG decoded row by row for a conversion that never holds the whole picture.
#include <cstring>
#include <vector>

#include "formats/png.h"
#include "formats/png_decoder.h"

namespace pictavo {

namespace {

class TPngRowSource final : public TRowSource {
 public:
  enum TOpened { opStreamed, opDeclined, opFailed };

  // With a mask the file's background is not taken, as in a whole load; its alpha would
  // go there, so such files are declined.
  TPngRowSource(TStream& stream, TImageParams& params, TImageMask* mask, const TIOProgress& progress)
      : TRowSource({}), mask_(mask), progress_(progress), decoder_(stream, params, mask, progress_) {}

  TOpened Open() {
    if (!decoder_.Created()) return opFailed;
    try {
      if (!decoder_.ReadHeader(false)) return opFailed;
      // Interlaced passes fill in rows already handed out; alpha for a mask is a
      // whole-picture result.
      if (decoder_.Interlaced()) return opDeclined;
      decoder_.ChooseRows(true);
      if (mask_ && decoder_.Alpha()) return opDeclined;
      if (!decoder_.RowsFit()) return opFailed;
    } catch (const EPngReadError& e) {
      progress_.Fail(DamagedPngReason(e));
      return opFailed;
    }
    layout_ = {decoder_.Width(), decoder_.Height(), decoder_.Format(), decoder_.RgbOrder()};
    stride_ = PaddedRowBytes(layout_.Width, BitsPerPixel(layout_.Format));
    if (decoder_.Alpha()) bgra_.resize(std::size_t(layout_.Width) * 4);
    if (mask_) mask_->ResetOpaque(layout_.Width, layout_.Height);
    return opStreamed;
  }

  TRowBand Rows(std::int32_t y, std::int32_t count) override {
    if (!failed_ && bgra_.empty() && !progress_.IsAborted())
      if (const std::uint8_t* rows = decoder_.RowsInPlace(count)) return {rows, decoder_.InPlaceStride(), count};
    if (band_.size() < std::size_t(stride_ * count)) band_.resize(std::size_t(stride_ * count));
    if (!failed_) failed_ = !Decode(y, count);
    if (failed_) std::memset(band_.data(), 0, std::size_t(stride_ * count));
    return {band_.data(), stride_, count};
  }

 private:
  bool Decode(std::int32_t y, std::int32_t count) {
    try {
      for (std::int32_t i = 0; i < count; ++i) {
        std::uint8_t* row = band_.data() + stride_ * i;
        if (bgra_.empty()) {
          decoder_.ReadRow(row);
        } else {
          decoder_.ReadRow(bgra_.data());
          decoder_.StoreAlphaRow(bgra_.data(), row, y + i);
        }
      }
      if (y + count == layout_.Height && !progress_.IsAborted()) decoder_.End();
    } catch (const EPngReadError& e) {
      progress_.Fail(DamagedPngReason(e));
      return false;
    }
    return !progress_.IsAborted();
  }

  TImageMask* mask_;
  // The source outlives the caller's link object; failures still reach its flag.
  TIOProgress progress_;
  TPngDecoder decoder_;
  std::int64_t stride_ = 0;
  std::vector<std::uint8_t> band_, bgra_;
  bool failed_ = false;
};

}  // namespace

std::unique_ptr<TRowSource> OpenPngRowSource(TStream& stream, TImageParams& params, TImageMask* mask,
                                             TIOProgress& progress) {
  const std::int64_t start = stream.Position();
  auto source = std::make_unique<TPngRowSource>(stream, params, mask, progress);
  switch (source->Open()) {
    case TPngRowSource::opStreamed: return source;
    case TPngRowSource::opDeclined: stream.Seek(start); return nullptr;
    case TPngRowSource::opFailed: return nullptr;
  }
  return nullptr;
}

}  // namespace pictavo
