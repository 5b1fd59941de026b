#pragma once
// Where one image goes on one printed page: the layout the print forms collect and the
// arithmetic that turns it into a rectangle of device dots. Lengths are in inches.
#include <cstdint>

namespace pictavo {

class TBitmap;
class TImageIO;

enum THorzPosition : std::uint8_t { hpLeft, hpCenter, hpRight };
enum TVertPosition : std::uint8_t { vpTop, vpCenter, vpBottom };
// The order of the forms' size list.
enum TPrintSizeMode : std::uint8_t { smNormal, smFitToPage, smStretchToPage, smSpecifiedSize };

struct TPrintLayout {
  double Left = 1, Top = 1, Right = 1, Bottom = 1;
  THorzPosition Horizontal = hpCenter;
  TVertPosition Vertical = vpCenter;
  TPrintSizeMode SizeMode = smFitToPage;
  double Width = 6, Height = 4;  // used by smSpecifiedSize
  double Gamma = 1;
};

// A page (or its preview bitmap) as the layout sees it: dots per inch and its size in inches.
struct TPageDevice {
  std::int32_t DpiX = 0, DpiY = 0;
  double WidthInches = 0, HeightInches = 0;
};

// The image's size in pixels and its resolution in dots per inch.
struct TImageExtent {
  std::int32_t Width = 0, Height = 0;
  std::int32_t DpiX = 0, DpiY = 0;
};

struct TDeviceRect {
  std::int32_t Left = 0, Top = 0, Width = 0, Height = 0;
  // Nothing is drawn for an empty rectangle.
  bool Empty() const { return Width <= 0 || Height <= 0; }
  friend bool operator==(const TDeviceRect&, const TDeviceRect&) = default;
};

// The rectangle of device dots the image is stretched into; empty when the layout leaves
// no room (margins wider than the page, an image without pixels, a size mode out of range).
TDeviceRect LayoutImage(const TPageDevice& page, const TImageExtent& image, const TPrintLayout& layout);

// The document's image: the attached view's, else the component's target; none without.
const TBitmap* PrintedImage(const TImageIO& io);

// The document's image with the resolution it prints at: the attached view's, else the
// parameters' DpiX and DpiY; a missing value takes the default resolution.
TImageExtent PrintedImageExtent(const TImageIO& io);

// Inches times dots per inch, truncated toward zero and kept well inside 32 bits so that
// absurd sizes clip instead of wrapping around.
std::int32_t TruncDots(double value);

}  // namespace pictavo
