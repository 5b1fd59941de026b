/*
 * Collects the local file paths of dropped URLs in their order. It skips non-local URLs,
 * directories and missing paths; null data gives an empty list.
 */
#include "workspace/dropped_files.h"

#include <QFileInfo>
#include <QMimeData>
#include <QUrl>

namespace pictavo {

QStringList DroppedFiles(const QMimeData* data) {
  QStringList files;
  if (!data || !data->hasUrls()) return files;
  for (const QUrl& url : data->urls())
    if (url.isLocalFile() && QFileInfo(url.toLocalFile()).isFile()) files << url.toLocalFile();
  return files;
}

}  // namespace pictavo
