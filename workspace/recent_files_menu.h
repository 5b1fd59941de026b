#pragma once
// File > "Recent Files": the last files opened or saved, newest first. Picking one asks
// for it to be opened; a file that has gone since is dropped from the list.
#include <QObject>
#include <QString>

#include "settings/recent_files.h"

class QAction;
class QMenu;

namespace pictavo {

class TRecentFilesMenu : public QObject {
  Q_OBJECT

 public:
  // Places the submenu, with a separator of its own, just above `before` in `menu`.
  TRecentFilesMenu(QMenu& menu, QAction* before);

  void Add(const QString& path);
  void Remove(const QString& path);
  TRecentFiles& Files() { return files_; }
  // Rebuilds the items after the list was read or changed.
  void Refresh();
  QMenu* Menu() const { return menu_; }

 signals:
  void OpenRequested(const QString& path);
  // Something the user should read in the status bar.
  void Message(const QString& text);

 private:
  void Pick(const QString& path);

  TRecentFiles files_;
  QMenu* menu_;
};

}  // namespace pictavo
