/*
 * Registers the Image menu's commands in the command table. Two factories build most entries. The
 * first wraps a command so that it runs only on the active document. The second builds on it,
 * recording an undo copy before the image processor's operation runs. Rotate, Resize and Resample
 * first refuse an image without pixels, then run their dialog. They record undo only after the
 * dialog is accepted. Image Colors reports the processor's colour count in a message box.
 */
#include "workspace/image_commands.h"

#include <QMessageBox>

#include "workspace/child_view.h"
#include "workspace/main_form.h"
#include "workspace/rotate_dialog.h"
#include "workspace/size_dialog.h"

namespace pictavo {

QString ImageColorsText(std::uint32_t colors) {
  return "The current images has " + QString::number(colors) + " colors.";
}

void TImageCommands::Register(TCommandTable& table) {
  // Returns a closure holding a copy of `command`; when no document is active the closure does
  // nothing.
  auto active = [this](auto command) {
    return [this, command] {
      if (TfrmChildView* doc = form_.ActiveDocument()) command(*doc);
    };
  };
  // Each records the undo copy before it changes the image.
  auto edit = [active](auto operation) {
    // The operation receives the processor of the document's view, right after its undo copy is
    // taken.
    return active([operation](TfrmChildView& d) {
      TImageProc& proc = d.View()->Proc();
      proc.RecordUndo();
      operation(proc);
    });
  };
  table[TCommand::Negative] = edit([](TImageProc& p) { p.MakeNegative(); });
  table[TCommand::Grayscale] = edit([](TImageProc& p) { p.ToGrayscale(); });
  // Vertical passes 1 to Flip and horizontal passes 0.
  table[TCommand::FlipVertical] = edit([](TImageProc& p) { p.Flip(1); });
  table[TCommand::FlipHorizontal] = edit([](TImageProc& p) { p.Flip(0); });
  // Both quarter turns call Rotate with antialiasing off: 90 for Rotate Left, 270 for Rotate
  // Right.
  table[TCommand::RotateLeft] = edit([](TImageProc& p) { p.Rotate(false, 90); });
  table[TCommand::RotateRight] = edit([](TImageProc& p) { p.Rotate(false, 270); });
  table[TCommand::Rotate] = active([this](TfrmChildView& d) { Rotate(d); });
  table[TCommand::Resize] = active([this](TfrmChildView& d) { ChangeSize(d, false); });
  table[TCommand::Resample] = active([this](TfrmChildView& d) { ChangeSize(d, true); });
  table[TCommand::ImageColors] = active([this](TfrmChildView& d) { ImageColors(d); });
}

// True means refused. A 0×100 or 100×0 image gets the message and the caller returns before any
// dialog opens.
bool TImageCommands::RefuseEmpty(TfrmChildView& document) {
  const TBitmap& image = document.View()->Image();
  if (image.Width() > 0 && image.Height() > 0) return false;
  QMessageBox::information(&form_, "Vantir Pictavo", kImageHasNoPixels);
  return true;
}

void TImageCommands::Rotate(TfrmChildView& document) {
  if (RefuseEmpty(document)) return;
  TfrmRotate dialog(&form_, *document.View());
  // A cancelled dialog leaves both the image and the undo copy untouched.
  if (dialog.exec() != QDialog::Accepted) return;
  TImageProc& proc = document.View()->Proc();
  proc.RecordUndo();
  proc.Rotate(dialog.Antialias(), dialog.Angle());
}

void TImageCommands::ChangeSize(TfrmChildView& document, bool resample) {
  if (RefuseEmpty(document)) return;
  TImageBox* view = document.View();
  // The dialog starts from the current pixel size and takes its title from the mode.
  Tfrmsize dialog(&form_, resample ? "Resample" : "Resize", QSize(view->Image().Width(), view->Image().Height()),
                  resample);
  if (dialog.exec() != QDialog::Accepted) return;
  view->Proc().RecordUndo();
  // Undo is possible even when nothing else happens.
  form_.DocumentImageChanged(document);
  const std::int64_t width = dialog.NewWidth(), height = dialog.NewHeight();
  // A zero or negative size ends here, after the undo copy has been recorded.
  if (width <= 0 || height <= 0) return;
  // The dialog refused sizes past the limits, so both fit 32 bits here.
  const QSize frame = document.size() - view->size();
  if (resample)
    view->Proc().Resample(std::int32_t(width), std::int32_t(height), dialog.Filter());
  else
    view->Proc().ResizeCanvas(std::int32_t(width), std::int32_t(height));
  // The document window is sized to show the whole new image plus its border.
  document.resize(QSize(int(width), int(height)) + frame);
}

void TImageCommands::ImageColors(TfrmChildView& document) {
  // The colour count comes from the processor and is shown in a plain information box.
  QMessageBox::information(&form_, "Vantir Pictavo", ImageColorsText(document.View()->Proc().CountColors()));
}

}  // namespace pictavo
