/*
 * Turns a print layout into a rectangle of device dots in three steps: ImageInches picks the
 * printed size in inches from the size mode, Place puts it between the margins on each axis, and
 * TruncDots turns inches times device dpi into clipped 32-bit dots. PrintedImage and
 * PrintedImageExtent supply the image and its resolution from a TImageIO, preferring the attached
 * view.
 */
#include "printing/layout.h"

#include <algorithm>
#include <cmath>

#include "imageio/image_io.h"

namespace pictavo {

namespace {

// 2^30, the bound TruncDots clips to on both sides.
constexpr double kMaxDots = 1 << 30;

struct TInches {
  double W = 0, H = 0;
};

TInches ImageInches(const TPageDevice& page, const TImageExtent& image, const TPrintLayout& layout,
                    double usableW, double usableH) {
  switch (layout.SizeMode) {
    case smNormal:
      // The image keeps its own resolution: 600 x 400 pixels at 200 dpi print 3 x 2 inches.
      return {double(image.Width) / image.DpiX, double(image.Height) / image.DpiY};
    case smFitToPage: {
      // The image's shape in device dots is kept; an image without pixels has no shape.
      const double a = double(image.Width) / page.DpiX;
      const double b = double(image.Height) / page.DpiY;
      if (!(a > 0) || !(b > 0)) return {};
      const double f = std::min(usableW / a, usableH / b);
      return {a * f, b * f};
    }
    case smStretchToPage:
      return {usableW, usableH};
    case smSpecifiedSize:
      return {layout.Width, layout.Height};
  }
  // A size mode outside the enum yields zero size and so an empty rectangle.
  return {};
}

double Place(int position, double margin, double usable, double size) {
  switch (position) {
    case 0: return margin;
    case 1: return margin + (usable - size) / 2;
    case 2: return margin + usable - size;
  }
  // A position outside 0..2 puts the image at 0 on that axis.
  return 0;
}

}  // namespace

std::int32_t TruncDots(double value) {
  // NaN fails every comparison and would pass through clamp unchanged, so it is taken as 0.
  if (std::isnan(value)) return 0;
  return std::int32_t(std::clamp(value, -kMaxDots, kMaxDots));
}

TDeviceRect LayoutImage(const TPageDevice& page, const TImageExtent& image, const TPrintLayout& layout) {
  // A non-positive resolution on either side gives an empty rectangle before any division by it.
  if (page.DpiX <= 0 || page.DpiY <= 0 || image.DpiX <= 0 || image.DpiY <= 0) return {};
  const double usableW = page.WidthInches - (layout.Left + layout.Right);
  const double usableH = page.HeightInches - (layout.Top + layout.Bottom);
  const TInches size = ImageInches(page, image, layout, usableW, usableH);
  // Positions are indices 0..2 whichever axis they belong to.
  const double x = Place(layout.Horizontal, layout.Left, usableW, size.W);
  const double y = Place(layout.Vertical, layout.Top, usableH, size.H);
  const TDeviceRect rect{TruncDots(page.DpiX * x), TruncDots(page.DpiY * y), TruncDots(page.DpiX * size.W),
                         TruncDots(page.DpiY * size.H)};
  return rect.Empty() ? TDeviceRect{} : rect;
}

const TBitmap* PrintedImage(const TImageIO& io) {
  return io.AttachedView() ? &io.AttachedView()->Image() : io.TargetBitmap();
}

TImageExtent PrintedImageExtent(const TImageIO& io) {
  TImageExtent extent;
  std::int32_t dpiX = io.Params.DpiX, dpiY = io.Params.DpiY;
  io.ViewResolution(dpiX, dpiY);
  extent.DpiX = dpiX > 0 ? dpiX : DefaultDpiX();
  extent.DpiY = dpiY > 0 ? dpiY : DefaultDpiY();
  if (const TBitmap* image = PrintedImage(io)) {
    extent.Width = image->Width();
    extent.Height = image->Height();
  }
  return extent;
}

}  // namespace pictavo
