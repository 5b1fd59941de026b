#pragma once
// Opening a print form for a document, as its I/O component's print command.
class QPrinter;
class QWidget;

namespace pictavo {

class TImageIO;

enum TPrintDialogKind { pkPrint = 0, pkPreview = 1 };

// Shows the print dialog (kind 0) or the print preview (kind 1) modally in the component's
// measure unit and language, on the given printer; true when it was closed with OK.
bool ShowPrintDialog(const TImageIO& io, int kind, QPrinter& printer, QWidget* parent);

}  // namespace pictavo
