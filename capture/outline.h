#pragma once
// The region overlay's marching outline: the dash phase that advances on every tick, the
// dash pattern along the edges, and the rectangle the drag describes. Kept free of any
// toolkit so the arithmetic can be checked on its own.
#include <cstdint>
#include <vector>

namespace pictavo {

struct TCapturePoint {
  int X = 0;
  int Y = 0;
  friend bool operator==(const TCapturePoint&, const TCapturePoint&) = default;
};

// Left and Top inclusive, Right and Bottom exclusive.
struct TCaptureRect {
  int Left = 0;
  int Top = 0;
  int Right = 0;
  int Bottom = 0;
  bool Empty() const { return Left >= Right || Top >= Bottom; }
  int Width() const { return Right - Left; }
  int Height() const { return Bottom - Top; }
  friend bool operator==(const TCaptureRect&, const TCaptureRect&) = default;
};

// The phase every outline starts from when the overlay opens.
inline constexpr std::uint8_t kFirstDashPhase = 128;

// The next tick's phase: 128, 32, 8, 2, then 128 again.
std::uint8_t NextDashPhase(std::uint8_t phase);

// Advances the dash pattern by one point; true when that point is painted white.
bool NextDashPointWhite(std::uint8_t& pattern);

struct TOutlinePoint {
  int X = 0;
  int Y = 0;
  bool White = false;
};

// The outline from the anchor to the corner, walked top edge (anchor x to corner x), right
// edge, bottom edge back and left edge up, each edge without its last point so no point
// is visited twice; the pattern starts at `phase`.
std::vector<TOutlinePoint> OutlinePoints(TCapturePoint anchor, TCapturePoint corner, std::uint8_t phase);

// The drag as a rectangle whatever its direction: left = smaller x, right = larger x, and
// the same for y.
TCaptureRect NormalizedRect(TCapturePoint anchor, TCapturePoint corner);

// The band that must be repainted to wipe an outline: every pixel within one pixel of a
// point of the outline, as the outer rectangle less the inner one.
struct TEraseBand {
  TCaptureRect Outer;
  TCaptureRect Inner;
};
TEraseBand OutlineEraseBand(TCapturePoint anchor, TCapturePoint corner);

}  // namespace pictavo
