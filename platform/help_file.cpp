/*
 * Finds the HTML help file next to the program or in the installed data folder, and opens it at a
 * topic anchor in the default browser.
 */
#include "platform/help_file.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QUrl>

namespace pictavo {

QString HelpFilePath() {
  const QFileInfo program(QCoreApplication::applicationFilePath());
  // Named after the program's complete base name, so /build/pictavo looks for /build/pictavo.html.
  const QString beside = program.dir().filePath(program.completeBaseName() + ".html");
  if (QFileInfo(beside).isFile()) return beside;
  // Installed: <prefix>/bin/pictavo and <prefix>/share/pictavo/pictavo.html.
  QDir prefix = program.dir();
  // cdUp fails when the program's folder is the root, and the installed place is then skipped.
  if (prefix.cdUp()) {
    const QString installed = prefix.filePath(QString(PICTAVO_DATA_DIR) + "/pictavo.html");
    if (QFileInfo(installed).isFile()) return installed;
  }
  return {};
}

bool ShowHelpTopic(const QString& topic) {
  const QString path = HelpFilePath();
  if (path.isEmpty()) return false;
  QUrl url = QUrl::fromLocalFile(path);
  // The topic becomes the URL fragment, so the browser scrolls to that anchor.
  url.setFragment(topic);
  return QDesktopServices::openUrl(url);
}

}  // namespace pictavo
