#include "workspace/capture_commands.h"

#include <QMessageBox>

#include "capture/ui/capture_dialog.h"
#include "capture/ui/screen_capture.h"
#include "workspace/child_view.h"
#include "workspace/main_form.h"

namespace pictavo {

TCaptureCommands::TCaptureCommands(TMainForm& form) : form_(form), capture_(new TScreenCapture(&form)) {
  capture_->setObjectName("Capture");
  capture_->Auto = false;
  capture_->Delay = 1200;
}

void TCaptureCommands::Register(TCommandTable& table) {
  table[TCommand::ScreenCapture] = [this] { ScreenCapture(); };
  const QString whyNot = capture_->UnavailableReason();
  if (!whyNot.isEmpty()) form_.Actions().Withhold(TCommand::ScreenCapture, whyNot);
}

void TCaptureCommands::ScreenCapture() {
  TfrmCapture dialog(&form_);
  if (dialog.exec() != QDialog::Accepted) return;
  capture_->Delay = dialog.DelaySeconds() * 1000;
  std::unique_ptr<TBitmap> picture;
  switch (dialog.Kind()) {
    case ckCompleteScreen: picture = capture_->GrabFullScreen(); break;
    case ckWindow: picture = capture_->GrabForegroundWindow(); break;
    case ckObject: picture = capture_->GrabWindowUnderCursor(); break;
    case ckRegion: picture = capture_->GrabRegion(); break;
  }
  // The document is made only for a picture; no other document can open meanwhile, so its
  // name is the one it would have had if it had been made first.
  if (!picture) {
    if (!capture_->LastError().isEmpty()) QMessageBox::warning(&form_, "Screen Capture", capture_->LastError());
    return;
  }
  TfrmChildView* document = form_.OpenDocument(form_.NextNumberedName(), true);
  document->View()->AssignBitmap(picture.get());
}

}  // namespace pictavo
