/*
 * Runs Set as Wallpaper. A style dialog comes first. Then the active image is written as a bitmap
 * to the user's data folder. Next the style and the picture's name go into an ini file in the
 * configuration folder. Last, a platform call changes the desktop. Each write step returns an
 * error text that is empty on success, and Apply stops at the first error. A refusal by the
 * desktop only informs the user.
 */
#include "workspace/wallpaper_commands.h"

#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QStandardPaths>

#include "imageio/image_io.h"
#include "platform/desktop_wallpaper.h"
#include "platform/local_file_names.h"
#include "workspace/child_view.h"
#include "workspace/error_box.h"
#include "workspace/main_form.h"
#include "workspace/wallpaper_dialog.h"

namespace pictavo {

namespace {

QString MakeFolderFor(const QString& path) {
  const QString folder = QFileInfo(path).absolutePath();
  // mkpath also succeeds when the folder already exists, so an empty result means the folder is
  // there.
  return QDir().mkpath(folder) ? QString() : QString("Cannot create the folder \"%1\".").arg(folder);
}

// A fresh parameters record, not the document's: whatever the image was loaded from,
// the picture is a plain 24-bit bitmap. The write replaces the old picture only once
// it is complete.
QString WritePicture(const TBitmap& image, const QString& path) {
  if (QString error = MakeFolderFor(path); !error.isEmpty()) return error;
  TBitmap copy = image;
  TImageIO io;
  io.SetTargetBitmap(&copy);
  try {
    io.SaveToFile(LocalFileName(path));
  } catch (const std::exception& e) {
    // The platform's errors and a codec's own alike: the old picture stays.
    return QString("The wallpaper picture was not written: %1").arg(e.what());
  }
  // A codec can also stop without throwing, and it reports that through Aborted and AbortReason.
  if (io.Aborted) return QString("The wallpaper picture was not written: %1").arg(QString::fromStdString(io.AbortReason));
  return {};
}

QString RecordValues(const TWallpaperValues& values, const QString& path) {
  if (QString error = MakeFolderFor(path); !error.isEmpty()) return error;
  // Reads the existing file first, so WriteWallpaperValues sets its values within it before the
  // whole file is saved back.
  TIniLoad load = LoadIniFile(LocalFileName(path));
  if (!load.Error.empty()) return QString::fromStdString(load.Error);
  WriteWallpaperValues(load.File, values);
  // SaveIniFile's result serves as the error text, and it is empty when the save worked.
  return QString::fromStdString(SaveIniFile(LocalFileName(path), load.File));
}

}  // namespace

void TWallpaperCommands::Register(TCommandTable& table) {
  table[TCommand::Wallpaper] = [this] {
    if (TfrmChildView* doc = form_.ActiveDocument()) SetWallpaper(doc->View()->Image());
  };
}

QString TWallpaperCommands::PicturePath() {
  return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + "/pictavo/Pictavo.bmp";
}

QString TWallpaperCommands::ValuesPath() {
  return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + "/pictavo/wallpaper.ini";
}

void TWallpaperCommands::SetWallpaper(const TBitmap& image) {
  TfrmWallpaper dialog(&form_);
  // Cancel leaves the picture, the values and the desktop unchanged.
  if (dialog.exec() != QDialog::Accepted) return;
  const QString error = Apply(image, dialog.Style());
  if (!error.isEmpty()) ShowErrorBox(&form_, error);
}

QString TWallpaperCommands::Apply(const TBitmap& image, TWallpaperStyle style) {
  const QString picture = PicturePath();
  if (QString error = WritePicture(image, picture); !error.isEmpty()) return error;
  // The values name the picture by its local file name, the same one WritePicture saved to.
  if (QString error = RecordValues(WallpaperValuesFor(style, LocalFileName(picture)), ValuesPath()); !error.isEmpty())
    return error;
  const QString refused = ApplyDesktopWallpaper(picture, style);
  if (refused.isEmpty())
    form_.ShowStatus("The wallpaper was set.");
  else
    QMessageBox::information(&form_, "Set as Wallpaper",
                             QString("The picture is saved as %1, but it was not set as the wallpaper: %2.")
                                 .arg(picture, refused));
  return {};
}

}  // namespace pictavo
