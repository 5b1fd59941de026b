/*
 * Maps a wallpaper style and picture path to the three desktop setting texts, and writes them to a
 * settings file.
 */
#include "settings/wallpaper_values.h"

namespace pictavo {

TWallpaperValues WallpaperValuesFor(TWallpaperStyle style, const std::string& picture) {
  // Tile gives "1" and "1"; Stretch gives "0" and "2".
  return {picture, style == wsTile ? "1" : "0", std::to_string(int(style))};
}

void WriteWallpaperValues(TIniFile& ini, const TWallpaperValues& values) {
  ini.WriteString("desktop", "Wallpaper", values.Wallpaper);
  ini.WriteString("desktop", "tilewallpaper", values.TileWallpaper);
  ini.WriteString("desktop", "wallpaperstyle", values.WallpaperStyle);
}

}  // namespace pictavo
