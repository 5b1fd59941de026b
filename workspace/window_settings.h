#pragma once
// The settings file as the main window uses it: read once before the window shows, and
// written when it closes (never by a command).
#include <QString>

class QAction;
class QMainWindow;

namespace pictavo {

class TFileViewPanel;
class TRecentFilesMenu;

class TWindowSettings {
 public:
  TWindowSettings(QMainWindow& window, TFileViewPanel& panel, QAction& panelCheck, TRecentFilesMenu& recent);

  // The program's own path with ".ini" when its folder is writable, else "pictavo.ini"
  // in the user's configuration folder. The first wins whenever it can be written.
  static QString DefaultPath();

  // Places the window, selects the folder, shows or hides the panel and fills Recent
  // Files. Returns an error text when the file could not be read (the defaults apply
  // then, and the file is left alone when the window closes).
  QString Load(const QString& path);
  // Empty on success or when nothing was loaded, else why the file was not written.
  QString Save();

 private:
  void PlaceWindow(int left, int top, int width, int height);

  QMainWindow& window_;
  TFileViewPanel& panel_;
  QAction& panelCheck_;
  TRecentFilesMenu& recent_;
  QString path_;
};

}  // namespace pictavo
