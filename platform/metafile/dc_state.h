#pragma once
// The drawing state of a GDI device context as a metafile changes it: the selected
// objects, colours and modes, and the mapping from logical units to the reference device.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/metafile/dib.h"
#include "platform/metafile/geometry.h"

namespace pictavo::metafile {

struct TLogPen {
  TDash Dash = TDash::Solid;
  int Cap = 0, Join = 0;
  double Width = 0;  // logical units; 0 is one pixel
  bool Cosmetic = false;
  TColorRef Color = 0;
};

struct TLogBrush {
  TBrushKind Kind = TBrushKind::Solid;
  TColorRef Color = 0xFFFFFF;
  int Hatch = 0;
  std::shared_ptr<const TDecodedImage> Pattern;
};

struct TLogFont {
  std::int32_t Height = 0, Width = 0, Escapement = 0, Weight = 0;
  bool Italic = false, Underline = false, StrikeOut = false;
  std::uint8_t Charset = 0;
  std::string Face;
};

enum TMapMode : int { mmText = 1, mmLoMetric, mmHiMetric, mmLoEnglish, mmHiEnglish, mmTwips, mmIsotropic, mmAnisotropic };

struct TDcState {
  TLogPen Pen;
  TLogBrush Brush;
  TLogFont Font;
  TColorRef TextColor = 0;
  TBackground Background;
  int Rop2 = kRop2CopyPen;
  bool Winding = false;
  std::uint32_t TextAlign = 0;
  bool Clockwise = false;
  int MapMode = mmText;
  TPointF WindowOrg, WindowExt{1, 1}, ViewportOrg, ViewportExt{1, 1};
  TMatrix World;
  TPointF Current;
};

// Logical units to reference-device pixels for the state's mapping mode; `devicePerMm`
// is the reference device's resolution, used by the metric and English modes.
TMatrix PageMatrix(const TDcState& dc, double devicePerMmX, double devicePerMmY);

// The objects a metafile creates, by index. WMF files take the lowest free slot; EMF files
// name theirs. The table never grows past the size the header asked for (itself capped).
struct TGdiObject {
  enum TKind : std::uint8_t { okNone, okPen, okBrush, okFont, okRegion, okOther };
  TGdiObject() = default;
  explicit TGdiObject(TKind kind) : Kind(kind) {}
  TKind Kind = okNone;
  TLogPen Pen;
  TLogBrush Brush;
  TLogFont Font;
  std::vector<TRectF> Region;  // rectangles in logical units
};

class TObjectTable {
 public:
  explicit TObjectTable(std::uint32_t size) : slots_(size) {}
  // Stores in the lowest free slot; a full table drops the object, as GDI would fail it.
  void AddToFreeSlot(TGdiObject object);
  void Put(std::uint32_t index, TGdiObject object);
  const TGdiObject* Get(std::uint32_t index) const;
  void Remove(std::uint32_t index);

 private:
  std::vector<TGdiObject> slots_;
};

// GDI's stock objects, named in EMF records by index | 0x80000000.
bool StockObject(std::uint32_t index, TGdiObject& object);

}  // namespace pictavo::metafile
