/*
 * Shrinks a remembered window rectangle to at most the size of all screens together and at least
 * 100 by 100. It stays where it was if a 50 by 50 patch of it lies on some screen; otherwise it
 * moves near the first screen's top-left corner.
 */
#include "workspace/screen_placement.h"

#include <algorithm>

namespace pictavo {

namespace {
// Enough of the window to grab its title bar and drag it back.
constexpr int kVisiblePart = 50;
constexpr int kSmallest = 100;
constexpr int kOffset = 25;
}  // namespace

QRect PlaceOnScreens(QRect wanted, const QList<QRect>& screens) {
  if (screens.isEmpty()) return wanted;
  QRect all;
  for (const QRect& screen : screens) all |= screen;
  wanted.setSize(wanted.size().boundedTo(all.size()).expandedTo(QSize(kSmallest, kSmallest)));
  for (const QRect& screen : screens) {
    const QRect shown = screen & wanted;
    if (shown.width() >= kVisiblePart && shown.height() >= kVisiblePart) return wanted;
  }
  const QRect& home = screens.first();
  wanted.setSize(wanted.size().boundedTo(home.size()));
  // Example: a window 800 wide on a home screen 1920 wide gets dx = 25, and a window as wide as
  // home gets dx = 0, so it still fits.
  const int dx = std::clamp(home.width() - wanted.width(), 0, kOffset);
  const int dy = std::clamp(home.height() - wanted.height(), 0, kOffset);
  wanted.moveTopLeft(home.topLeft() + QPoint(dx, dy));
  return wanted;
}

}  // namespace pictavo
