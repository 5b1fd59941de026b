#pragma once
// Sending the page to the printer, and the printer setup dialog. Qt raises no printer
// errors, so a job checks that painting began and that the printer did not fail.
#include <QString>

#include "printing/layout.h"

class QPrinter;
class QWidget;

namespace pictavo {

// Prints the document's image on one page; the reason when it failed, else empty.
QString PrintToPrinter(const TImageIO& io, QPrinter& printer, const TPrintLayout& layout);

// Prints as above with an hourglass, showing a failure in an error box. With no printer
// installed the user is first asked for a PDF file to print into. True when printed.
bool PrintPage(const TImageIO& io, QPrinter& printer, const TPrintLayout& layout, QWidget* parent);

// Qt's print dialog, whose choices stay in the printer.
void RunPrintSetup(QPrinter& printer, QWidget* parent);

}  // namespace pictavo
