/*
 * Builds the shapes GDI draws from rectangles and angles as paths of cubic Béziers, and supplies
 * the matrix arithmetic applied to them. Each ellipse-based shape goes through AddEllipseSweep,
 * which splits a sweep into pieces of at most a quarter turn. Angles follow page orientation, with
 * y growing downward, so a positive angle turns counter-clockwise on the page.
 */
#include "platform/metafile/geometry.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace pictavo::metafile {

namespace {
constexpr double kPi = std::numbers::pi;
// Beyond this a coordinate means nothing on a raster of at most 2^28 pixels, and squaring
// it stays far from overflow.
constexpr double kMaxScale = 1e9;

// Subtracting the sine term flips y, so a growing t moves counter-clockwise on a page whose y axis
// points down.
TPointF EllipsePoint(TPointF c, double rx, double ry, double t) { return {c.X + rx * std::cos(t), c.Y - ry * std::sin(t)}; }
// The derivative of EllipsePoint with respect to t.
TPointF EllipseTangent(double rx, double ry, double t) { return {-rx * std::sin(t), -ry * std::cos(t)}; }

// Angle t of the radial through p on the ellipse (centre c, radii rx, ry), page orientation.
double RadialAngle(TPointF c, double rx, double ry, TPointF p) {
  // Dividing by the radii gives the ellipse's parameter angle rather than the geometric angle. An
  // axis with zero radius contributes 0, and a point at the centre gives angle 0.
  const double dx = rx > 0 ? (p.X - c.X) / rx : 0, dy = ry > 0 ? (c.Y - p.Y) / ry : 0;
  return dx == 0 && dy == 0 ? 0 : std::atan2(dy, dx);
}

// Cubic segments of at most a quarter turn each.
TPointF AddEllipseSweep(TPath& path, TPointF c, double rx, double ry, double t0, double sweep, bool move) {
  const TPointF first = EllipsePoint(c, rx, ry, t0);
  if (move) path.MoveTo(first);
  else path.LineTo(first);
  // The small epsilon keeps a full turn at exactly four pieces instead of rounding 4.0000001 up to
  // five; a zero sweep still gets one piece.
  const int n = std::max(1, int(std::ceil(std::abs(sweep) / (kPi / 2) - 1e-9)));
  // With `step` equal to a quarter turn, k = 4/3 * tan(pi/8), about 0.5523, the usual Bézier arc
  // factor; a negative step makes k negative, which keeps the control points on the right side.
  const double step = sweep / n, k = 4.0 / 3.0 * std::tan(step / 4);
  TPointF p0 = first;
  for (int i = 1; i <= n; ++i) {
    const double ta = t0 + step * (i - 1), tb = t0 + step * i;
    const TPointF p1 = EllipsePoint(c, rx, ry, tb);
    const TPointF d0 = EllipseTangent(rx, ry, ta), d1 = EllipseTangent(rx, ry, tb);
    path.CubicTo({p0.X + k * d0.X, p0.Y + k * d0.Y}, {p1.X - k * d1.X, p1.Y - k * d1.Y}, p1);
    p0 = p1;
  }
  return p0;
}
}  // namespace

// Row-vector convention: a point is mapped by `a`, then by `b`. A translation `a` by (5, 0)
// followed by a scale `b` of 2 gives Dx = 5 * 2 + 0 = 10.
TMatrix Then(const TMatrix& a, const TMatrix& b) {
  return {a.M11 * b.M11 + a.M12 * b.M21, a.M11 * b.M12 + a.M12 * b.M22,
          a.M21 * b.M11 + a.M22 * b.M21, a.M21 * b.M12 + a.M22 * b.M22,
          a.Dx * b.M11 + a.Dy * b.M21 + b.Dx, a.Dx * b.M12 + a.Dy * b.M22 + b.Dy};
}

double Determinant(const TMatrix& m) { return m.M11 * m.M22 - m.M12 * m.M21; }

// The linear entries must be finite and at most 1e9 in magnitude, the offsets finite, and the
// determinant above 1e-12 in magnitude, so the map is invertible.
bool Usable(const TMatrix& m) {
  for (double v : {m.M11, m.M12, m.M21, m.M22})
    if (!std::isfinite(v) || std::abs(v) > kMaxScale) return false;
  if (!std::isfinite(m.Dx) || !std::isfinite(m.Dy)) return false;
  const double det = Determinant(m);
  return std::isfinite(det) && std::abs(det) > 1e-12;
}

// The length of the image of a unit x vector, whose image is (M11, M12).
double ScaleX(const TMatrix& m) { return std::hypot(m.M11, m.M12); }
double ScaleY(const TMatrix& m) { return std::hypot(m.M21, m.M22); }
bool AxisAligned(const TMatrix& m) { return m.M12 == 0 && m.M21 == 0; }

TPath Transformed(const TPath& path, const TMatrix& m) {
  TPath out;
  out.Verbs = path.Verbs;
  out.Points.reserve(path.Points.size());
  for (const TPointF& p : path.Points) out.Points.push_back(m.Map(p));
  return out;
}

void AppendPath(TPath& to, const TPath& from) {
  to.Verbs.insert(to.Verbs.end(), from.Verbs.begin(), from.Verbs.end());
  to.Points.insert(to.Points.end(), from.Points.begin(), from.Points.end());
}

void AddRectangle(TPath& path, const TRectF& r) {
  path.MoveTo({r.Left, r.Top});
  path.LineTo({r.Right, r.Top});
  path.LineTo({r.Right, r.Bottom});
  path.LineTo({r.Left, r.Bottom});
  path.Close();
}

void AddEllipse(TPath& path, const TRectF& r) {
  const TPointF c{(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2};
  AddEllipseSweep(path, c, std::abs(r.Right - r.Left) / 2, std::abs(r.Bottom - r.Top) / 2, 0, 2 * kPi, true);
  path.Close();
}

void AddRoundRect(TPath& path, const TRectF& r, double cornerW, double cornerH) {
  const double left = std::min(r.Left, r.Right), right = std::max(r.Left, r.Right);
  const double top = std::min(r.Top, r.Bottom), bottom = std::max(r.Top, r.Bottom);
  // The corner radii are clamped to half of each side, so oversized corners turn the shape into an
  // ellipse.
  const double rx = std::min(std::abs(cornerW) / 2, (right - left) / 2);
  const double ry = std::min(std::abs(cornerH) / 2, (bottom - top) / 2);
  // The corners are added counter-clockwise from the top-right, starting at angle 0; each later
  // sweep begins with a LineTo, which draws the straight edge between corners.
  AddEllipseSweep(path, {right - rx, top + ry}, rx, ry, 0, kPi / 2, true);
  AddEllipseSweep(path, {left + rx, top + ry}, rx, ry, kPi / 2, kPi / 2, false);
  AddEllipseSweep(path, {left + rx, bottom - ry}, rx, ry, kPi, kPi / 2, false);
  AddEllipseSweep(path, {right - rx, bottom - ry}, rx, ry, 3 * kPi / 2, kPi / 2, false);
  path.Close();
}

TPointF AddArc(TPath& path, const TRectF& r, TPointF start, TPointF end, bool clockwise, bool move) {
  const TPointF c{(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2};
  const double rx = std::abs(r.Right - r.Left) / 2, ry = std::abs(r.Bottom - r.Top) / 2;
  const double t0 = RadialAngle(c, rx, ry, start), t1 = RadialAngle(c, rx, ry, end);
  double sweep = t1 - t0;
  // The sweep is pushed strictly into (-2pi, 0) or (0, 2pi), so equal start and end radials draw a
  // full turn rather than nothing.
  if (clockwise) {
    while (sweep >= 0) sweep -= 2 * kPi;
  } else {
    while (sweep <= 0) sweep += 2 * kPi;
  }
  return AddEllipseSweep(path, c, rx, ry, t0, sweep, move);
}

TPointF AddAngleArc(TPath& path, TPointF centre, double radius, double startDeg, double sweepDeg) {
  // Limits the sweep to ten turns, which bounds the curve to at most 40 segments.
  sweepDeg = std::clamp(sweepDeg, -3600.0, 3600.0);
  return AddEllipseSweep(path, centre, radius, radius, startDeg * kPi / 180, sweepDeg * kPi / 180, false);
}

}  // namespace pictavo::metafile
