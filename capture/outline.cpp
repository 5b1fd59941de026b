#include "capture/outline.h"

#include <algorithm>

namespace pictavo {

std::uint8_t NextDashPhase(std::uint8_t phase) { return phase < 4 ? kFirstDashPhase : std::uint8_t(phase >> 2); }

bool NextDashPointWhite(std::uint8_t& pattern) {
  const std::uint8_t c = pattern;
  pattern = (c & 0x7F) == 0 ? 1 : std::uint8_t(c << 1);
  return pattern < 32;
}

namespace {

// One edge from `from` toward `to`, without `to` itself.
void WalkEdge(TCapturePoint from, TCapturePoint to, std::uint8_t& pattern, std::vector<TOutlinePoint>& out) {
  const int dx = (to.X > from.X) - (to.X < from.X);
  const int dy = (to.Y > from.Y) - (to.Y < from.Y);
  for (TCapturePoint p = from; !(p == to); p.X += dx, p.Y += dy) {
    const bool white = NextDashPointWhite(pattern);
    out.push_back({p.X, p.Y, white});
  }
}

}  // namespace

std::vector<TOutlinePoint> OutlinePoints(TCapturePoint anchor, TCapturePoint corner, std::uint8_t phase) {
  std::vector<TOutlinePoint> points;
  std::uint8_t pattern = phase;
  const TCapturePoint topRight{corner.X, anchor.Y};
  const TCapturePoint bottomLeft{anchor.X, corner.Y};
  WalkEdge(anchor, topRight, pattern, points);
  WalkEdge(topRight, corner, pattern, points);
  WalkEdge(corner, bottomLeft, pattern, points);
  WalkEdge(bottomLeft, anchor, pattern, points);
  return points;
}

TCaptureRect NormalizedRect(TCapturePoint anchor, TCapturePoint corner) {
  return {std::min(anchor.X, corner.X), std::min(anchor.Y, corner.Y), std::max(anchor.X, corner.X),
          std::max(anchor.Y, corner.Y)};
}

TEraseBand OutlineEraseBand(TCapturePoint anchor, TCapturePoint corner) {
  const TCaptureRect r = NormalizedRect(anchor, corner);
  // The outline runs along columns Left and Right and rows Top and Bottom themselves (the
  // corner is part of it), so the band reaches one pixel past each of them on both sides.
  return {{r.Left - 1, r.Top - 1, r.Right + 2, r.Bottom + 2}, {r.Left + 2, r.Top + 2, r.Right - 1, r.Bottom - 1}};
}

}  // namespace pictavo
