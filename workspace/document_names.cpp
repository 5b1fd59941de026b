/*
 * Numbers new documents from the count already open. For example, 2 open gives "New3.jpg".
 */
#include "workspace/document_names.h"

namespace pictavo {

QString NumberedDocumentName(int openDocuments) { return QString("New%1.jpg").arg(openDocuments + 1); }

}  // namespace pictavo
