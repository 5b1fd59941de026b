/*
 * Keeps the list in local file name form, converting paths on Add and Remove and back again when
 * the items are built. Every change rebuilds the whole submenu.
 */
#include "workspace/recent_files_menu.h"

#include <QAction>
#include <QFileInfo>
#include <QMenu>

#include "platform/local_file_names.h"

namespace pictavo {

// Parented to the File menu, so it is deleted along with that menu.
TRecentFilesMenu::TRecentFilesMenu(QMenu& menu, QAction* before) : QObject(&menu), menu_(new QMenu("Recent Files", &menu)) {
  menu.insertMenu(before, menu_);
  menu.insertSeparator(before);
  Refresh();
}

void TRecentFilesMenu::Add(const QString& path) {
  files_.Add(LocalFileName(path));
  Refresh();
}

void TRecentFilesMenu::Remove(const QString& path) {
  files_.Remove(LocalFileName(path));
  Refresh();
}

void TRecentFilesMenu::Refresh() {
  menu_->clear();
  int number = 1;
  for (const std::string& file : files_.Files()) {
    const QString path = FromLocalFileName(file);
    // The number is the item's key; an "&" in the path is shown, not taken as one.
    QAction* item = menu_->addAction(QString("&%1 %2").arg(number++).arg(QString(path).replace('&', "&&")));
    item->setStatusTip(path);
    connect(item, &QAction::triggered, this, [this, path] { Pick(path); });
  }
  // An empty list leaves the submenu disabled.
  menu_->setEnabled(!files_.Files().empty());
}

void TRecentFilesMenu::Pick(const QString& path) {
  if (QFileInfo(path).isFile()) {
    emit OpenRequested(path);
    return;
  }
  Remove(path);
  emit Message(QString("%1 no longer exists; it was taken off the Recent Files list.").arg(path));
}

}  // namespace pictavo
