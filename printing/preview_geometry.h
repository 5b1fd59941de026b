#pragma once
// The arithmetic of a page preview: the page scaled into a view, the printer's resolution
// scaled with it, and the dashed frame that shows the margins.
#include <cstdint>
#include <optional>

#include "printing/layout.h"

namespace pictavo {

struct TPreviewGeometry {
  std::int32_t Width = 0, Height = 0;  // the preview bitmap
  TPageDevice Page;                    // the bitmap as a page at the scaled resolution
};

// The page of pageWidth x pageHeight dots at dpiX x dpiY, scaled to fit a view of
// viewWidth x viewHeight less 5 pixels. Nothing when the preview would be so small that
// the scaled resolution or the bitmap comes out 0.
std::optional<TPreviewGeometry> PreviewGeometry(std::int32_t viewWidth, std::int32_t viewHeight,
                                                std::int32_t pageWidth, std::int32_t pageHeight,
                                                std::int32_t dpiX, std::int32_t dpiY);

// The margin frame in preview pixels: its top-left corner and the corner just past its
// bottom right.
struct TMarginFrame {
  std::int32_t X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;
  friend bool operator==(const TMarginFrame&, const TMarginFrame&) = default;
};
TMarginFrame MarginFrame(const TPreviewGeometry& preview, const TPrintLayout& layout);

}  // namespace pictavo
