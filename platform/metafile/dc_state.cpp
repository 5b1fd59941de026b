/*
 * Turns a device context's mapping mode, window and viewport into the page matrix from logical
 * units to device pixels, keeps the indexed table of GDI objects a metafile creates, and builds
 * the stock objects it may select by index.
 */
#include "platform/metafile/dc_state.h"

#include <cmath>

namespace pictavo::metafile {

namespace {
// Millimetres per logical unit of the fixed mapping modes (y grows upwards in them).
double MillimetresPerUnit(int mode) {
  switch (mode) {
    case mmLoMetric: return 0.1;
    case mmHiMetric: return 0.01;
    case mmLoEnglish: return 0.254;
    case mmHiEnglish: return 0.0254;
    case mmTwips: return 25.4 / 1440;
    default: return 0;
  }
}
}  // namespace

TMatrix PageMatrix(const TDcState& dc, double devicePerMmX, double devicePerMmY) {
  double sx = 1, sy = 1;
  // Fixed modes scale by their millimetre size; y is negated because it grows upwards. LoMetric at
  // 4 device pixels per mm gives sx 0.4, sy -0.4.
  if (const double mm = MillimetresPerUnit(dc.MapMode); mm > 0) {
    sx = mm * devicePerMmX;
    sy = -mm * devicePerMmY;
  } else if (dc.MapMode == mmIsotropic || dc.MapMode == mmAnisotropic) {
    sx = dc.ViewportExt.X / dc.WindowExt.X;
    sy = dc.ViewportExt.Y / dc.WindowExt.Y;
    if (dc.MapMode == mmIsotropic) {
      // Isotropic keeps both signs but uses the smaller magnitude: viewport 100 by -50 over window
      // 200 by 200 gives 0.5 and -0.25, then 0.25 and -0.25.
      const double s = std::min(std::abs(sx), std::abs(sy));
      sx = std::copysign(s, sx);
      sy = std::copysign(s, sy);
    }
  }
  // The offsets put the window origin exactly on the viewport origin; other modes keep scale 1.
  return {sx, 0, 0, sy, dc.ViewportOrg.X - dc.WindowOrg.X * sx, dc.ViewportOrg.Y - dc.WindowOrg.Y * sy};
}

void TObjectTable::AddToFreeSlot(TGdiObject object) {
  // The object takes the lowest free slot; when no slot is free it is dropped.
  for (TGdiObject& slot : slots_)
    if (slot.Kind == TGdiObject::okNone) {
      slot = std::move(object);
      return;
    }
}

void TObjectTable::Put(std::uint32_t index, TGdiObject object) {
  // Indexes beyond the table are ignored.
  if (index < slots_.size()) slots_[index] = std::move(object);
}

const TGdiObject* TObjectTable::Get(std::uint32_t index) const {
  // An empty slot reads as null, the same as an out-of-range index.
  return index < slots_.size() && slots_[index].Kind != TGdiObject::okNone ? &slots_[index] : nullptr;
}

void TObjectTable::Remove(std::uint32_t index) {
  if (index < slots_.size()) slots_[index] = {};
}

bool StockObject(std::uint32_t index, TGdiObject& o) {
  constexpr TColorRef kGrays[] = {0xFFFFFF, 0xC0C0C0, 0x808080, 0x404040, 0x000000};
  // The top bit is cleared, so an index with or without it names the same stock object.
  index &= 0x7FFFFFFF;
  // Indexes 0 to 4 are solid brushes from white down to black, 5 is the null brush.
  if (index <= 4) {
    o.Kind = TGdiObject::okBrush;
    o.Brush.Color = kGrays[index];
  } else if (index == 5) {
    o.Kind = TGdiObject::okBrush;
    o.Brush.Kind = TBrushKind::Null;
  } else if (index >= 6 && index <= 8) {
    // 6 is a white pen, 7 a black one, 8 the null pen.
    o.Kind = TGdiObject::okPen;
    o.Pen.Color = index == 6 ? 0xFFFFFF : 0;
    o.Pen.Dash = index == 8 ? TDash::Null : TDash::Solid;
  } else if (index >= 10 && index <= 17 && index != 15) {
    o.Kind = TGdiObject::okFont;
    o.Font.Face = index == 10 || index == 11 || index == 16 ? "monospace" : "sans-serif";
  } else {
    return false;
  }
  return true;
}

}  // namespace pictavo::metafile
