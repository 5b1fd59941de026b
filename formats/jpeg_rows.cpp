// A JPEG decoded band by band for a conversion that never holds the whole picture.
#include <cstring>
#include <vector>

#include "formats/jpeg.h"
#include "formats/jpeg_decoder.h"

namespace pictavo {

namespace {

// Hands out a JPEG's rows band by band through TRowSource. Open reads the header and starts the
// decoder. Each Rows call then decodes the next count rows in file order, whatever y it is given,
// so bands must be asked for from top to bottom.
class TJpegRowSource final : public TRowSource {
 public:
  // progress_ is declared before decoder_, so the copy exists when the decoder takes it by
  // reference; swapping the two fields would hand the decoder an object not yet constructed.
  TJpegRowSource(TStream& stream, const TIOProgress& progress)
      : TRowSource({}), progress_(progress), decoder_(stream, progress_) {}

  // Reads the header and starts decoding; false with the link failed.
  bool Open(TImageParams& params) {
    try {
      // Asking for RGB order lets the library write that order itself when it converts colour;
      // Start runs only after a good header.
      const bool started = decoder_.ReadHeader(params, true) && decoder_.Start(params);
      // Markers and warnings are stored even when starting fails.
      decoder_.StoreMarkersAndWarnings(params);
      layout_ = {decoder_.Width(), decoder_.Height(), pxRgb24, decoder_.RgbOrder()};
      return started;
    } catch (const EJpegError&) {
      decoder_.StoreMarkersAndWarnings(params);
      return false;
    }
  }

  TRowBand Rows(std::int32_t y, std::int32_t count) override {
    const std::int64_t stride = layout_.RowBytes();
    if (band_.size() < std::size_t(stride * count)) band_.resize(std::size_t(stride * count));
    if (!failed_) failed_ = !Decode(count, stride);
    // After any failure, this band and every later one come back as zeros.
    if (failed_) std::memset(band_.data(), 0, std::size_t(stride * count));
    // The decompressor is finished once, after the band that ends at the last row.
    if (!failed_ && y + count == layout_.Height) decoder_.Finish();
    return {band_.data(), stride, count};
  }

  std::int32_t PreferredRows() const override { return decoder_.RowsPerCall(); }

 private:
  bool Decode(std::int32_t count, std::int64_t stride) {
    try {
      return decoder_.DecodeRows(band_.data(), stride, count) && !progress_.IsAborted();
    } catch (const EJpegError&) {
      return false;
    }
  }

  // The source outlives the caller's link object; failures still reach its flag.
  TIOProgress progress_;
  TJpegDecoder decoder_;
  std::vector<std::uint8_t> band_;
  bool failed_ = false;
};

}  // namespace

std::unique_ptr<TRowSource> OpenJpegRowSource(TStream& stream, TImageParams& params, TIOProgress& progress) {
  params.JpegWarningCount = 0;
  params.JpegWarningCode = 0;
  const std::int64_t start = FindJpegStart(stream);
  if (start < 0) {
    progress.Fail("no JPEG data within the first 100 bytes");
    return nullptr;
  }
  stream.Seek(start);
  auto source = std::make_unique<TJpegRowSource>(stream, progress);
  if (!source->Open(params)) return nullptr;
  return source;
}

}  // namespace pictavo
