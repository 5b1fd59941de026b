#pragma once
// Matrix arithmetic and the shapes GDI draws from rectangles (ellipses, arcs, rounded
// corners), built from cubic Béziers so that any affine map keeps them exact.
#include "platform/metafile/canvas.h"

namespace pictavo::metafile {

struct TRectF {
  double Left = 0, Top = 0, Right = 0, Bottom = 0;
};

// `a` first, then `b`.
TMatrix Then(const TMatrix& a, const TMatrix& b);
double Determinant(const TMatrix& m);
// Finite, and neither collapsing the plane nor blowing it up past what pixels can mean.
bool Usable(const TMatrix& m);
// How far a unit along each axis travels under the map.
double ScaleX(const TMatrix& m);
double ScaleY(const TMatrix& m);
bool AxisAligned(const TMatrix& m);

TPath Transformed(const TPath& path, const TMatrix& m);
void AppendPath(TPath& to, const TPath& from);

void AddRectangle(TPath& path, const TRectF& r);
void AddEllipse(TPath& path, const TRectF& r);
void AddRoundRect(TPath& path, const TRectF& r, double cornerW, double cornerH);

// The elliptical arc of GDI's Arc/Chord/Pie inside `r`, from the radial through `start` to
// the radial through `end`, counter-clockwise on the page unless `clockwise`. Appends a
// MoveTo when `move`, otherwise a LineTo to the arc's first point. Returns its last point.
TPointF AddArc(TPath& path, const TRectF& r, TPointF start, TPointF end, bool clockwise, bool move);
// An arc by angles (degrees, counter-clockwise on the page) on a circle.
TPointF AddAngleArc(TPath& path, TPointF centre, double radius, double startDeg, double sweepDeg);

}  // namespace pictavo::metafile
