#pragma once
// "Set as Wallpaper": how the picture should cover the desktop.
#include <QDialog>

#include "settings/wallpaper_values.h"

class QButtonGroup;

namespace pictavo {

class TfrmWallpaper : public QDialog {
  Q_OBJECT

 public:
  explicit TfrmWallpaper(QWidget* parent);
  TWallpaperStyle Style() const;

 private:
  QButtonGroup* styles_;
};

}  // namespace pictavo
