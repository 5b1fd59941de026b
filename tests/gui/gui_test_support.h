#pragma once
// Helpers for the widget tests: answering modal dialogs from a timer, and files to open.
#include <QString>
#include <QTemporaryDir>
#include <functional>

#include "imageio/bitmap.h"

class QWidget;

namespace pictavo {
class TMainForm;
}

namespace pictavo::test {

// Once the next modal dialog is up, hands it to `answer` (which should close it).
// The dialog opens inside the call that follows; returns at once.
void AnswerNextDialog(std::function<void(QWidget*)> answer);
// Presses the message box button with this role text ("&Yes", "&No", "Cancel", "OK").
void AnswerNextMessageBox(const QString& buttonText);
// Whether AnswerNextDialog's handler ran since it was armed, and the dialog's text.
bool DialogWasAnswered();
QString LastDialogText();

// Closes every document of the window without the close question.
void CloseAllQuietly(TMainForm& form);

// Writes a 24-bit bottom-up BMP file of the bitmap, for tests that open files.
bool WriteTestBmp(const QString& path, const TBitmap& bitmap);

}  // namespace pictavo::test
