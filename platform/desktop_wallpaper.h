#pragma once
// Making a picture the wallpaper of the running desktop. Each desktop keeps its wallpaper
// its own way; XDG_CURRENT_DESKTOP says which one runs, and the desktop portal serves
// the others.
#include <QString>

#include "settings/wallpaper_values.h"

namespace pictavo {

// Empty when the desktop took the picture, else why it did not.
QString ApplyDesktopWallpaper(const QString& picture, TWallpaperStyle style);

}  // namespace pictavo
