/*
 * Registers the callback that shows the effects dialog over the active window. It uses the
 * session's font when that parses, lets the processor attach a preview hook, and reports whether
 * OK closed the dialog.
 */
#include "processing/ui/effects_dialog_ui.h"

#include <QApplication>
#include <QFont>

#include "processing/image_proc.h"
#include "processing/ui/effects_form.h"

namespace pictavo {

void RegisterEffectsDialogUi() {
  RegisterEffectsDialog([](TImageProc& proc, TEffectsSession& session) {
    TfrmEffects form(session, QApplication::activeWindow());
    QFont font;
    if (!session.Font.empty() && font.fromString(QString::fromStdString(session.Font))) form.setFont(font);
    if (proc.OnPreview) proc.OnPreview(proc, form);
    return form.exec() == QDialog::Accepted;
  });
}

}  // namespace pictavo
