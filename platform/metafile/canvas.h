#pragma once
// What the metafile player asks of a drawing surface. Everything here is in target pixels
// unless a matrix says otherwise, so a surface needs no knowledge of GDI's mapping modes.
// The types are plain and header-only: the surface may live in a separately loaded module.
#include <cstdint>
#include <string>
#include <vector>

namespace pictavo::metafile {

using TColorRef = std::uint32_t;  // 0x00BBGGRR, as metafiles store colours

struct TPointF {
  double X = 0, Y = 0;
};

// An affine map: x' = M11 x + M21 y + Dx, y' = M12 x + M22 y + Dy (GDI's XFORM layout).
struct TMatrix {
  double M11 = 1, M12 = 0, M21 = 0, M22 = 1, Dx = 0, Dy = 0;
  TPointF Map(TPointF p) const { return {M11 * p.X + M21 * p.Y + Dx, M12 * p.X + M22 * p.Y + Dy}; }
};

enum class TVerb : std::uint8_t { Move, Line, Cubic, Close };

// Figures of lines and cubic Béziers; a Cubic verb takes three points.
struct TPath {
  std::vector<TVerb> Verbs;
  std::vector<TPointF> Points;
  void MoveTo(TPointF p) { Verbs.push_back(TVerb::Move), Points.push_back(p); }
  void LineTo(TPointF p) { Verbs.push_back(TVerb::Line), Points.push_back(p); }
  void CubicTo(TPointF c1, TPointF c2, TPointF p) {
    Verbs.push_back(TVerb::Cubic);
    Points.insert(Points.end(), {c1, c2, p});
  }
  void Close() { Verbs.push_back(TVerb::Close); }
  bool Empty() const { return Verbs.empty(); }
};

// GDI's binary raster operations (SetROP2), 1 = black ... 13 = copy pen ... 16 = white.
constexpr int kRop2CopyPen = 13;

struct TBackground {
  bool Opaque = true;  // fills the gaps of dashes and hatches, and behind text
  TColorRef Color = 0xFFFFFF;
};

struct TImageView {
  const std::uint8_t* Bits = nullptr;  // rows top-down, 3 bytes a pixel B, G, R
  std::int32_t Width = 0, Height = 0;
  std::int64_t RowBytes = 0;
  const std::uint8_t* Alpha = nullptr;  // Width x Height, top-down, or none
};

enum class TBrushKind : std::uint8_t { Solid, Null, Hatched, Pattern };

struct TBrushSpec {
  TBrushKind Kind = TBrushKind::Solid;
  TColorRef Color = 0xFFFFFF;
  int Hatch = 0;             // HS_HORIZONTAL 0 ... HS_DIAGCROSS 5
  TImageView Pattern;        // for Pattern brushes; owned by the player while it is used
};

enum class TDash : std::uint8_t { Solid, Dash, Dot, DashDot, DashDotDot, Null };

struct TPenSpec {
  TDash Dash = TDash::Solid;
  TColorRef Color = 0;
  double Width = 0;  // target pixels; below 1 means a one-pixel line
  int Cap = 0;       // PS_ENDCAP_ROUND 0, SQUARE 1, FLAT 2
  int Join = 0;      // PS_JOIN_ROUND 0, BEVEL 1, MITER 2
};

struct TFontSpec {
  double PixelHeight = 0;  // target pixels; negative: character height, positive: cell height
  double CharWidth = 0;    // average character width in target pixels; 0 for the natural one
  int Weight = 400;
  bool Italic = false, Underline = false, StrikeOut = false;
  std::string Face;        // UTF-8; the font library substitutes what is installed
};

// One run of text placed in target pixels. Positions are relative to `Origin` along the
// rotated baseline.
struct TTextRun {
  std::u16string Text;
  TPointF Origin;
  double AngleDegrees = 0;  // counter-clockwise, as seen on the page
  TFontSpec Font;
  std::uint32_t Align = 0;  // TA_ flags: horizontal (2 right, 6 centre), vertical (8 bottom, 24 baseline)
  TColorRef Color = 0;
  TBackground Background;
  std::vector<double> Advances;  // per character, target pixels; empty for the font's own
  TPath Opaque;                  // filled with the background colour first (may be empty)
  TPath Clip;                    // limits the text (may be empty)
};

struct TImageDraw {
  TImageView Image;
  double SrcX = 0, SrcY = 0, SrcW = 0, SrcH = 0;  // inside the image, already clamped
  TMatrix ToTarget;                                // image pixel space -> target pixels
  std::uint32_t Rop = 0xCC0020;                    // a ternary raster operation using the source
  double Opacity = 1;
};

enum class TClipMode : std::uint8_t { And = 1, Or = 2, Xor = 3, Diff = 4, Copy = 5 };

class TCanvas {
 public:
  virtual ~TCanvas() = default;
  virtual void FillPath(const TPath& path, const TBrushSpec& brush, const TBackground& bk, bool winding, int rop2) = 0;
  virtual void StrokePath(const TPath& path, const TPenSpec& pen, const TBackground& bk, int rop2) = 0;
  // Draws the run and returns its advance in target pixels along the baseline.
  virtual double DrawText(const TTextRun& run) = 0;
  virtual void DrawImage(const TImageDraw& draw) = 0;
  // Combines the clip with a shape; ResetClip removes it.
  virtual void CombineClip(const TPath& shape, TClipMode mode) = 0;
  virtual void ResetClip() = 0;
  virtual void OffsetClip(double dx, double dy) = 0;
  virtual void PushClip() = 0;
  virtual void PopClip() = 0;
};

// The surface the player draws on: bits of a 24-bit B, G, R raster, rows top-down.
struct TPixelTarget {
  std::uint8_t* Bits = nullptr;
  std::int32_t Width = 0, Height = 0;
  std::int64_t RowBytes = 0;
};

using TCanvasFactory = TCanvas* (*)(const TPixelTarget& target);

}  // namespace pictavo::metafile
