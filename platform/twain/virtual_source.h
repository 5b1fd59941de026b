#pragma once
// The built-in virtual source: a flatbed of 4 x 3 inches that draws a known pattern at
// any resolution from 25 to 600 dpi, in black and white, gray or colour. It is a source
// like any other behind the manager; its behaviour switches let programs and tests
// exercise transfers that end badly (cancel midway, strips that lie about their size,
// a source offering only the native transfer).
#include <memory>

#include "platform/twain/data_source.h"

namespace pictavo::twain {

constexpr const char* kVirtualSourceName = "Virtual Scanner";

enum THostileStrip : std::uint8_t {
  hsNone,
  hsRowsPastImage,     // the second strip claims rows beyond the last one
  hsOffsetPastImage,   // the second strip starts below the image
  hsColumnsPastRow,    // a strip wider than the image
  hsShortRows,         // bytes per row smaller than the pixels of a row
  hsBytesPastBlock,    // rows x bytes per row larger than the block
};

struct TVirtualBehaviour {
  bool NativeOnly = false;
  int CancelAtStrip = -1;  // answers this memory strip (0 the first) with TWRC_CANCEL
  THostileStrip Hostile = hsNone;
};
void SetVirtualBehaviour(const TVirtualBehaviour& behaviour);

// The pattern at pixel (x, y) of a colour scan, as R, G, B.
struct TRgb {
  std::uint8_t R, G, B;
};
TRgb VirtualPatternRgb(std::int32_t x, std::int32_t y);
// Black-and-white scans: true where the pattern is white.
bool VirtualPatternWhite(std::int32_t x, std::int32_t y);

TW_IDENTITY VirtualSourceIdentity();
std::unique_ptr<TDataSource> OpenVirtualSource(const TW_IDENTITY& identity);

}  // namespace pictavo::twain
