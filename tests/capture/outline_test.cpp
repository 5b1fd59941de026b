/*
 * Tests the dashed capture outline: how dash phases advance and colour each point, how the outline
 * walks a dragged rectangle, how any drag normalises to one rectangle, and which band gets erased.
 * The point helpers advance a pattern passed by reference, so one running pattern carries on from
 * point to point.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>

#include "capture/outline.h"

namespace pictavo {
namespace {

// 'W' for white points, 'r' for red ones.
std::string Dashes(std::uint8_t pattern, int points) {
  std::string s;
  // NextDashPointWhite advances pattern on each call, which is why repeated calls on one local
  // give a changing sequence.
  for (int i = 0; i < points; ++i) s += NextDashPointWhite(pattern) ? 'W' : 'r';
  return s;
}

TEST(Outline, PhasesCycleThroughFourValues) {
  std::uint8_t phase = kFirstDashPhase;
  std::string seen;
  for (int i = 0; i < 9; ++i) {
    seen += std::to_string(phase) + " ";
    phase = NextDashPhase(phase);
  }
  // Each tick divides the phase by four, 128 to 32 to 8 to 2, then wraps back to 128.
  EXPECT_EQ(seen, "128 32 8 2 128 32 8 2 128 ");
}

TEST(Outline, PatternIsFourWhiteThreeRedOneWhiteAndMarchesWithThePhase) {
  EXPECT_EQ(Dashes(1, 16), "WWWWrrrWWWWWrrrW");
  // Each tick shifts the dashes by two points along the outline.
  const std::string cycle = "WWWWrrrW";
  // Offsets drop by two from each phase to the next; 128 starts at the cycle's eighth point, and
  // phase 1 above starts at its first.
  const std::pair<std::uint8_t, int> phases[] = {{128, 7}, {32, 5}, {8, 3}, {2, 1}};
  for (const auto& [phase, offset] : phases) {
    // Three copies give 24 characters, enough for 16 from any offset up to 7.
    const std::string expected = (cycle + cycle + cycle).substr(offset, 16);
    EXPECT_EQ(Dashes(phase, 16), expected) << "phase " << int(phase);
  }
}

TEST(Outline, EdgesVisitEveryPointOnceInEitherDragDirection) {
  const TCapturePoint a{10, 20}, c{14, 23};
  const auto forward = OutlinePoints(a, c, kFirstDashPhase);
  const auto backward = OutlinePoints(c, a, kFirstDashPhase);
  // x runs 10..14 and y 20..23, five by four points, and the border holds 2*(5+4)-4 = 14 of them.
  ASSERT_EQ(forward.size(), 14u);  // 2 x (4 + 3)
  std::set<std::pair<int, int>> f, b;
  for (const auto& p : forward) f.insert({p.X, p.Y});
  for (const auto& p : backward) b.insert({p.X, p.Y});
  EXPECT_EQ(f.size(), forward.size()) << "a point was visited twice";
  EXPECT_EQ(f, b);
  for (const auto& [x, y] : f) EXPECT_TRUE(x == 10 || x == 14 || y == 20 || y == 23) << x << "," << y;
  // Walked in order from the anchor: along the top edge first.
  EXPECT_EQ(forward[0].X, 10);
  EXPECT_EQ(forward[1].X, 11);
  EXPECT_EQ(forward[1].Y, 20);
  // The pattern runs on across the corners instead of restarting on each edge.
  std::uint8_t pattern = kFirstDashPhase;
  for (const auto& p : forward) EXPECT_EQ(p.White, NextDashPointWhite(pattern));
  // A zero-size drag draws nothing.
  EXPECT_TRUE(OutlinePoints(a, a, kFirstDashPhase).empty());
}

TEST(Outline, DragInAnyDirectionNormalizesToTheSameRectangle) {
  const TCaptureRect want{5, 7, 50, 30};
  const std::pair<TCapturePoint, TCapturePoint> drags[] = {
      {{5, 7}, {50, 30}}, {{50, 30}, {5, 7}}, {{50, 7}, {5, 30}}, {{5, 30}, {50, 7}}};
  for (const auto& [anchor, corner] : drags) EXPECT_EQ(NormalizedRect(anchor, corner), want);
  // Zero width or zero height is empty; one pixel each way is not.
  EXPECT_TRUE(NormalizedRect({9, 9}, {9, 40}).Empty());
  EXPECT_TRUE(NormalizedRect({9, 9}, {3, 9}).Empty());
  EXPECT_FALSE(NormalizedRect({9, 9}, {10, 10}).Empty());
}

TEST(Outline, EraseBandCoversTheOutlineAndItsNeighboursOnly) {
  const TCapturePoint a{40, 30}, c{20, 10};
  const TEraseBand band = OutlineEraseBand(a, c);
  // Half-open test: Right and Bottom are excluded.
  auto inside = [](const TCaptureRect& r, int x, int y) { return x >= r.Left && x < r.Right && y >= r.Top && y < r.Bottom; };
  auto inBand = [&](int x, int y) { return inside(band.Outer, x, y) && !inside(band.Inner, x, y); };
  for (const auto& p : OutlinePoints(a, c, kFirstDashPhase))
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -1; dx <= 1; ++dx) EXPECT_TRUE(inBand(p.X + dx, p.Y + dy)) << p.X + dx << "," << p.Y + dy;
  // Two pixels away from the outline, inside and out, the snapshot is left alone.
  EXPECT_FALSE(inBand(22, 22));
  // The outline spans x 20..40 and y 10..30, so each of these points is two pixels inside or
  // outside an edge, e.g. (42,20) two right of the right edge.
  EXPECT_FALSE(inBand(38, 28));
  EXPECT_FALSE(inBand(18, 20));
  EXPECT_FALSE(inBand(42, 20));
}

}  // namespace
}  // namespace pictavo
