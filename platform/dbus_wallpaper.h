#pragma once
// The wallpaper through desktops that take it over the session bus.
#include <QString>

#include "settings/wallpaper_values.h"

namespace pictavo {

// Each returns empty when the desktop took the picture, else why it did not.
QString ApplyPlasmaWallpaper(const QString& picture, TWallpaperStyle style);
QString ApplyXfceWallpaper(const QString& picture, TWallpaperStyle style);
// The portal has no styles: the desktop behind it chooses how to fit the picture.
QString ApplyPortalWallpaper(const QString& picture, TWallpaperStyle style);

}  // namespace pictavo
