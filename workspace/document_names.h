#pragma once
// How new documents are named. A caption doubles as the file name Save writes to.
#include <QString>

namespace pictavo {

// New blank images and pastes as a new image.
inline const QString kUntitledName = QStringLiteral("Untitled");

// Captured and scanned images: "New" + (documents open before this one + 1) + ".jpg".
// The number counts documents, so after a close it can repeat a name still in use.
QString NumberedDocumentName(int openDocuments);

}  // namespace pictavo
