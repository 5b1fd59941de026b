#pragma once
// The wallpaper through GSettings, as GNOME, Cinnamon and MATE keep it. Free of Qt: the
// GIO headers and Qt's keywords do not mix.
#include <string>

#include "settings/wallpaper_values.h"

namespace pictavo {

struct TGSettingsWallpaper {
  const char* Schema;
  const char* PictureKeys[2];  // the second may be null, or absent from older schemas
  bool PictureIsUri;           // else a plain file name
  const char* OptionsKey;
};

extern const TGSettingsWallpaper kGnomeBackground;
extern const TGSettingsWallpaper kCinnamonBackground;
extern const TGSettingsWallpaper kMateBackground;

// Empty when the settings were stored, else why not (a missing schema is one such reason,
// never a failure of the program).
std::string ApplyGSettingsWallpaper(const TGSettingsWallpaper& row, const std::string& picture, TWallpaperStyle style);

}  // namespace pictavo
