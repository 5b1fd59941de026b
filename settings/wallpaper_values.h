#pragma once
// The three values that describe the desktop wallpaper, kept in a settings file of
// their own (section "desktop") with the texts the desktop settings have always used.
#include <cstdint>
#include <string>

#include "settings/ini_file.h"

namespace pictavo {

// In the order of the dialog's "Style" choices; the position is "wallpaperstyle".
enum TWallpaperStyle : std::uint8_t { wsCenter, wsTile, wsStretch };

struct TWallpaperValues {
  std::string Wallpaper;       // the picture's path, exactly as written
  std::string TileWallpaper;   // "1" for Tile, else "0"
  std::string WallpaperStyle;  // "0", "1" or "2"
};

TWallpaperValues WallpaperValuesFor(TWallpaperStyle style, const std::string& picture);
void WriteWallpaperValues(TIniFile& ini, const TWallpaperValues& values);

}  // namespace pictavo
