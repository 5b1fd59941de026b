/*
 * Implements the built-in virtual source: a TDataSource whose constructor fills its capability
 * table and whose StartScan renders the test pattern into a page of the requested size and pixel
 * type. The behaviour switches live in one process-wide value that SetVirtualBehaviour replaces;
 * each source copies it when constructed, so a change affects only sources opened afterwards.
 * MemXfer counts strips so it can cancel at a chosen strip or alter the second strip after the
 * base class has filled it.
 */
#include "platform/twain/virtual_source.h"

#include <cmath>
#include "platform/twain/twain_values.h"

namespace pictavo::twain {

namespace {

// Created on first use and shared by SetVirtualBehaviour and every constructor.
TVirtualBehaviour& Behaviour() {
  static TVirtualBehaviour behaviour;
  return behaviour;
}

class TVirtualSource : public TDataSource {
 public:
  explicit TVirtualSource(const TW_IDENTITY& identity) : TDataSource(identity), behaviour_(Behaviour()) {
    TCapabilityTable& caps = Caps();
    caps.Put(Range(ICAP_XRESOLUTION, 25, 600, 1.0 / 65536, 100));
    caps.Put(Range(ICAP_YRESOLUTION, 25, 600, 1.0 / 65536, 100));
    caps.Put(Enumeration(ICAP_PIXELTYPE, TWTY_UINT16, {TWPT_BW, TWPT_GRAY, TWPT_RGB}, TWPT_RGB));
    caps.Put(Enumeration(ICAP_UNITS, TWTY_UINT16, {TWUN_INCHES}, TWUN_INCHES));
    caps.Put(behaviour_.NativeOnly ? Enumeration(ICAP_XFERMECH, TWTY_UINT16, {TWSX_NATIVE}, TWSX_NATIVE)
                                   : Enumeration(ICAP_XFERMECH, TWTY_UINT16, {TWSX_NATIVE, TWSX_MEMORY}, TWSX_NATIVE));
    caps.Put(Enumeration(ICAP_PIXELFLAVOR, TWTY_UINT16, {TWPF_CHOCOLATE}, TWPF_CHOCOLATE));
    caps.Put(Enumeration(ICAP_PLANARCHUNKY, TWTY_UINT16, {TWPC_CHUNKY}, TWPC_CHUNKY));
    caps.Put(OneValue(ICAP_PHYSICALWIDTH, TWTY_FIX32, 4, true));
    caps.Put(OneValue(ICAP_PHYSICALHEIGHT, TWTY_FIX32, 3, true));
    caps.Put(OneValue(ICAP_GAMMA, TWTY_FIX32, 2.2, true));
    caps.Put(OneValue(CAP_INDICATORS, TWTY_BOOL, 1));
  }

  TW_UINT16 MemXfer(TW_IMAGEMEMXFER& strip, TW_UINT16& cc) override {
    // strips_ is reset by StartScan, so index 0 is the first strip of each page; a cancel returns
    // before the base class touches strip.
    const int index = strips_++;
    if (index == behaviour_.CancelAtStrip) return TWRC_CANCEL;
    const TW_UINT16 rc = TDataSource::MemXfer(strip, cc);
    // Only the second strip is altered, and only when the base transfer did not fail, so the
    // receiver sees one sound strip before the altered one.
    if (index == 1 && rc != TWRC_FAILURE) Corrupt(strip);
    return rc;
  }

 protected:
  void StartScan() override {
    double left, top, right, bottom;
    ScanArea(left, top, right, bottom);
    TScannedPage page;
    page.XResolution = Caps().Number(ICAP_XRESOLUTION, 100);
    page.YResolution = Caps().Number(ICAP_YRESOLUTION, 100);
    const auto type = static_cast<int>(Caps().Number(ICAP_PIXELTYPE, TWPT_RGB));
    // Any pixel type other than RGB or gray is drawn at 1 bit per pixel.
    const int bits = type == TWPT_RGB ? 24 : type == TWPT_GRAY ? 8 : 1;
    strips_ = 0;
    // Pixel size is the area in inches times dpi, rounded: 4 inches wide at 100 dpi gives 400
    // pixels. When Allocate refuses the size the scan fails and no page is delivered.
    if (!page.Allocate(std::int32_t(std::lround((right - left) * page.XResolution)),
                       std::int32_t(std::lround((bottom - top) * page.YResolution)), bits)) {
      Fail();
      return;
    }
    for (std::int32_t y = 0; y < page.Height; ++y) Draw(page, y);
    Deliver(std::move(page));
  }

 private:
  static void Draw(TScannedPage& page, std::int32_t y) {
    std::uint8_t* row = page.Row(y);
    for (std::int32_t x = 0; x < page.Width; ++x) {
      const TRgb c = VirtualPatternRgb(x, y);
      if (page.BitsPerPixel == 24) {
        row[x * 3] = c.R, row[x * 3 + 1] = c.G, row[x * 3 + 2] = c.B;
      } else if (page.BitsPerPixel == 8) {
        // Gray weights R, G, B by 21, 71 and 7 percent: (100, 200, 50) gives (2100 + 14200 + 350)
        // / 100 = 166.
        row[x] = std::uint8_t((21 * c.R + 71 * c.G + 7 * c.B) / 100);
      } else if (VirtualPatternWhite(x, y)) {
        // Bits run most significant first, so pixel 0 is 0x80 of byte 0 and pixel 9 is 0x40 of
        // byte 1; only white pixels set a bit.
        row[x / 8] |= std::uint8_t(0x80 >> (x % 8));
      }
    }
  }

  void Corrupt(TW_IMAGEMEMXFER& strip) const {
    switch (behaviour_.Hostile) {
      case hsRowsPastImage: strip.Rows += 100000; break;
      case hsOffsetPastImage: strip.YOffset += 1u << 30; break;
      case hsColumnsPastRow: strip.Columns += 4096, strip.XOffset = 0x7ffffff0; break;
      case hsShortRows: strip.BytesPerRow = 1; break;
      case hsBytesPastBlock: strip.BytesPerRow = 0xfffffff0; break;
      case hsNone: break;
    }
  }

  TVirtualBehaviour behaviour_;
  int strips_ = 0;
};

}  // namespace

void SetVirtualBehaviour(const TVirtualBehaviour& behaviour) { Behaviour() = behaviour; }

TRgb VirtualPatternRgb(std::int32_t x, std::int32_t y) {
  // Each channel wraps modulo 256 through the uint8_t cast: at (100, 0) red is 300 - 256 = 44.
  return {std::uint8_t(x * 3 + y), std::uint8_t((x ^ y) * 5), std::uint8_t(255 - (x + 2 * y))};
}

// An 8 by 8 pixel checkerboard whose top-left square is white.
bool VirtualPatternWhite(std::int32_t x, std::int32_t y) { return ((x / 8) + (y / 8)) % 2 == 0; }

TW_IDENTITY VirtualSourceIdentity() { return MakeSourceIdentity("Vantir", "Virtual", kVirtualSourceName, "1.0"); }

std::unique_ptr<TDataSource> OpenVirtualSource(const TW_IDENTITY& identity) {
  return std::make_unique<TVirtualSource>(identity);
}

}  // namespace pictavo::twain
