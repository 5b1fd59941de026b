#pragma once
// The open and save dialogs for pictures, with their filter lists and a preview.
#include <QString>
#include <QStringList>

class QWidget;

namespace pictavo {

class TImageIO;

// A filter list written as "Name|*.a;*.b|Name|*.c" turned into Qt's "Name (*.a *.b)" form.
QStringList ToQtFilters(const QString& pairs);
QStringList OpenFilters();
QStringList SaveFilters();
// The extension a save filter gives to names typed without one (".jpg" for the first).
QString SaveFilterExtension(int filterIndex);
// `name` with the filter's extension appended when it has none of its own.
QString WithFilterExtension(const QString& name, int filterIndex);

// The save filter proposed for a document named `name`: the one of its own extension,
// PNG for a format without a writer, the first (JPEG) for a name without extension.
int SaveFilterIndexFor(const QString& name);
// The name Save As proposes: the document's own base name with the proposed filter's
// extension, in the document's own folder when it has one.
QString SaveProposal(const QString& name);

// The chosen file, or empty when the dialog was cancelled.
QString AskOpenImage(QWidget* parent);
// Asks for a name to save under. The document's parameters are copied when the dialog
// opens and put back when it is cancelled, so settings tried in it do not stick.
QString AskSaveImage(QWidget* parent, TImageIO& io, const QString& suggested);

}  // namespace pictavo
