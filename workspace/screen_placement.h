#pragma once
// Keeping a remembered window placement reachable when the screens have changed since.
#include <QList>
#include <QRect>

namespace pictavo {

// The rectangle as wanted when enough of it lies on one of the screens' available areas;
// otherwise moved onto the first of them (the primary screen). Never larger than all the
// screens together, so a damaged size cannot ask for an absurd window.
QRect PlaceOnScreens(QRect wanted, const QList<QRect>& screens);

}  // namespace pictavo
