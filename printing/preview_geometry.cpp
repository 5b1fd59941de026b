/*
 * Scales a printer page into a preview view and derives a resolution scaled by the same factor,
 * then places the margin frame in preview pixels using that resolution. PreviewGeometry must run
 * first, since MarginFrame reads its Width, Height and Page.
 */
#include "printing/preview_geometry.h"

#include <algorithm>

namespace pictavo {

std::optional<TPreviewGeometry> PreviewGeometry(std::int32_t viewWidth, std::int32_t viewHeight,
                                                std::int32_t pageWidth, std::int32_t pageHeight,
                                                std::int32_t dpiX, std::int32_t dpiY) {
  if (pageWidth <= 0 || pageHeight <= 0) return std::nullopt;
  // One factor serves both axes: the smaller of the two fits, so the page keeps its shape.
  // Example: a view of 405x305 and a page of 4000x6000 dots give 400/40=10 and 300/60=5, so s=0.05
  // and the bitmap is 200x300.
  const double s = std::min((viewWidth - 5) / (pageWidth / 100.0), (viewHeight - 5) / (pageHeight / 100.0)) / 100;
  TPreviewGeometry preview;
  preview.Width = TruncDots(pageWidth * s);
  preview.Height = TruncDots(pageHeight * s);
  preview.Page.DpiX = TruncDots(dpiX * s);
  preview.Page.DpiY = TruncDots(dpiY * s);
  // A view of a few pixels scales the resolution down to nothing; there is no page to show.
  if (preview.Width <= 0 || preview.Height <= 0 || preview.Page.DpiX <= 0 || preview.Page.DpiY <= 0)
    return std::nullopt;
  // The inches come from the bitmap size and the scaled dpi, so a layout given in inches maps onto
  // the preview's own pixels.
  preview.Page.WidthInches = double(preview.Width) / preview.Page.DpiX;
  preview.Page.HeightInches = double(preview.Height) / preview.Page.DpiY;
  return preview;
}

// Left and top count from the bitmap's origin; right and bottom count back from its far edges.
// Example: dpi 20, width 200 and 1-inch margins give X1=20 and X2=180.
TMarginFrame MarginFrame(const TPreviewGeometry& preview, const TPrintLayout& layout) {
  const TPageDevice& page = preview.Page;
  return {TruncDots(page.DpiX * layout.Left), TruncDots(page.DpiY * layout.Top),
          TruncDots(preview.Width - page.DpiX * layout.Right), TruncDots(preview.Height - page.DpiY * layout.Bottom)};
}

}  // namespace pictavo
