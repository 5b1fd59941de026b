#pragma once
// The local files of a drag and drop, in the order they were dragged.
#include <QStringList>

class QMimeData;

namespace pictavo {

QStringList DroppedFiles(const QMimeData* data);

}  // namespace pictavo
