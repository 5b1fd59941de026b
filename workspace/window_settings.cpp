/*
 * Carries the main window's position and size, the file panel's folder and visibility, and the
 * Recent Files list between the window and an ini file. Load reads the file, applies each value,
 * and keeps the path only when reading succeeded. Save reads that file again, replaces these
 * values and writes it back, so other entries survive. Save does nothing until a successful Load
 * has set the path.
 */
#include "workspace/window_settings.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMainWindow>
#include <QScreen>
#include <QStandardPaths>

#include "platform/local_file_names.h"
#include "settings/main_settings.h"
#include "workspace/file_view_panel.h"
#include "workspace/recent_files_menu.h"
#include "workspace/screen_placement.h"

namespace pictavo {

TWindowSettings::TWindowSettings(QMainWindow& window, TFileViewPanel& panel, QAction& panelCheck,
                                 TRecentFilesMenu& recent)
    : window_(window), panel_(panel), panelCheck_(panelCheck), recent_(recent) {}

QString TWindowSettings::DefaultPath() {
  const QFileInfo program(QCoreApplication::applicationFilePath());
  // Tests the folder rather than the file, because the ini file may not exist yet on first run.
  if (QFileInfo(program.absolutePath()).isWritable()) return program.absolutePath() + "/" + program.completeBaseName() + ".ini";
  return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + "/pictavo/pictavo.ini";
}

QString TWindowSettings::Load(const QString& path) {
  const TIniLoad load = LoadIniFile(LocalFileName(path));
  // A file we could not read is left alone: the defaults apply and nothing is written back.
  if (load.Error.empty()) path_ = path;
  const TMainSettings s = ReadMainSettings(load.File);
  if (s.Max)
    window_.setWindowState(window_.windowState() | Qt::WindowMaximized);
  else
    PlaceWindow(s.Left, s.Top, s.Width, s.Height);
  // The program's own folder holds no pictures here; the home folder stands in for it.
  if (!panel_.SelectFolder(FromLocalFileName(s.Path))) panel_.SelectFolder(QDir::homePath());
  panel_.setVisible(s.FileViewActive);
  panelCheck_.setChecked(s.FileViewActive);
  recent_.Files().Read(load.File);
  recent_.Refresh();
  return QString::fromStdString(load.Error);
}

void TWindowSettings::PlaceWindow(int left, int top, int width, int height) {
  QList<QRect> screens;
  // The primary screen's area goes first, and every other screen follows, so PlaceOnScreens always
  // receives the primary screen at index 0 when one exists.
  if (QScreen* primary = QGuiApplication::primaryScreen()) screens << primary->availableGeometry();
  for (QScreen* screen : QGuiApplication::screens())
    if (screen != QGuiApplication::primaryScreen()) screens << screen->availableGeometry();
  const QRect placed = PlaceOnScreens(QRect(left, top, width, height), screens);
  window_.move(placed.topLeft());
  window_.resize(placed.size());
}

QString TWindowSettings::Save() {
  if (path_.isEmpty()) return {};
  // Read again, so that whatever else the file holds now is kept.
  TIniLoad load = LoadIniFile(LocalFileName(path_));
  if (!load.Error.empty()) return QString::fromStdString(load.Error);
  TMainSettings s;
  // Position and size are read even while maximized, and the minimized state is passed to
  // WriteMainSettings on its own rather than stored in s.
  s.Max = window_.isMaximized();
  s.Left = window_.x();
  s.Top = window_.y();
  s.Width = window_.width();
  s.Height = window_.height();
  s.Path = LocalFileName(panel_.SelectedFolder());
  s.FileViewActive = !panel_.isHidden();
  WriteMainSettings(load.File, s, window_.isMinimized());
  recent_.Files().Write(load.File);
  // Creates the settings folder, which may be missing when the path lies in the configuration
  // folder.
  QDir().mkpath(QFileInfo(path_).absolutePath());
  return QString::fromStdString(SaveIniFile(LocalFileName(path_), load.File));
}

}  // namespace pictavo
