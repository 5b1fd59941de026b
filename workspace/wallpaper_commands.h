#pragma once
// "Set Image as Wallpaper": the active document's image becomes the desktop's picture.
#include <QString>

#include "settings/wallpaper_values.h"
#include "workspace/command_table.h"

namespace pictavo {

class TBitmap;
class TMainForm;

class TWallpaperCommands {
 public:
  explicit TWallpaperCommands(TMainForm& form) : form_(form) {}
  void Register(TCommandTable& table);

  // Where the picture and the three values are kept: the user's data and configuration
  // folders.
  static QString PicturePath();
  static QString ValuesPath();

  // Asks for the style, then writes the picture, records the values and applies them.
  void SetWallpaper(const TBitmap& image);
  // The same after the dialog. Empty when the picture and values were written; the
  // desktop not taking them is told to the user but is no error here.
  QString Apply(const TBitmap& image, TWallpaperStyle style);

 private:
  TMainForm& form_;
};

}  // namespace pictavo
