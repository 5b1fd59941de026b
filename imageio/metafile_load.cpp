// Sizing and drawing of metafile pictures; the playing itself belongs to the platform
// layer, which registers a renderer at start-up.
#include "imageio/image_io.h"

namespace pictavo {

namespace {
constexpr std::int32_t kMaxMetafileSide = 2800;

// The requested size, with -1 standing for "keep the aspect" or "natural size".
void ApplyRequestedSize(std::int32_t reqW, std::int32_t reqH, std::int64_t& w, std::int64_t& h) {
  if (reqW >= 0 && reqH >= 0) {
    w = reqW;
    h = reqH;
  } else if (reqW < 0 && reqH >= 0) {
    w = h ? std::int64_t(reqH) * w / h : 0;
    h = reqH;
  } else if (reqH < 0 && reqW >= 0) {
    h = w ? std::int64_t(reqW) * h / w : 0;
    w = reqW;
  }
}
}  // namespace

void TImageIO::LoadMetafile(const std::string& fileName, std::int32_t width, std::int32_t height) {
  Start();
  if (width == 0 || height == 0 || !target_) return;
  Params.IptcInfo.ClearIptc();
  Params.JpegMarkers.ClearMarkers();
  const TMetafileRenderer& renderer = MetafileRenderer();
  if (!renderer.Measure || !renderer.Draw) {
    Aborted = true;
    AbortReason = "metafiles cannot be drawn in this program";
    return;
  }
  std::int32_t naturalW = 0, naturalH = 0;
  bool enhanced = false;
  if (!renderer.Measure(fileName, naturalW, naturalH, enhanced)) {
    Aborted = true;
    AbortReason = "the metafile could not be read";
    return;
  }
  std::int64_t w = naturalW, h = naturalH;
  ApplyRequestedSize(width, height, w, h);
  if (w <= 0 || h <= 0) {
    Aborted = true;
    AbortReason = "the metafile has no size";
    return;
  }
  if (w > kMaxMetafileSide || h > kMaxMetafileSide) {
    if (w < h) {
      w = w * kMaxMetafileSide / h;
      h = kMaxMetafileSide;
    } else {
      h = h * kMaxMetafileSide / w;
      w = kMaxMetafileSide;
    }
  }
  // One pixel less each way than the metafile. A reversed box, or a side that the
  // scaling took to nothing, leaves no bitmap to draw into.
  if (w - 1 < 1 || h - 1 < 1) throw EStreamError(fileName + ": invalid metafile: its picture is too narrow to draw");
  const std::int32_t bw = std::int32_t(w - 1);
  const std::int32_t bh = std::int32_t(h - 1);
  target_->SetPixelFormat(pxRgb24);
  if (!target_->SetSize(bw, bh)) {
    Aborted = true;
    AbortReason = "image larger than the 2^28-pixel limit";
    return;
  }
  Params.FileName = fileName;
  Params.FileType = enhanced ? ftEmf : ftWmf;
  Params.BitsPerSample = 8;
  Params.SamplesPerPixel = 3;
  Params.Width = bw;
  Params.Height = bh;
  Params.DpiX = DefaultDpiX();
  Params.DpiY = DefaultDpiY();
  Params.ColorMap.clear();
  if (view_) view_->SetResolution(Params.DpiX, Params.DpiY);
  target_->Fill(Background());
  renderer.Draw(fileName, *target_, std::int32_t(w), std::int32_t(h));
  if (AlphaMask()) AlphaMask()->ResetOpaque(bw, bh);
  RefreshTarget();
}

}  // namespace pictavo
