#include "workspace/startup.h"

#include <QApplication>
#include <QScreen>

#include "formats/install.h"
#include "imageio/stream.h"
#include "imageio/params.h"
#include "platform/metafile/metafile.h"
#include "platform/metafile/qt/qt_canvas.h"
#include "view/ui/params_dialog.h"
#include "processing/ui/effects_dialog_ui.h"
#include "workspace/main_form.h"
#include "workspace/splash.h"

namespace pictavo {

namespace {

void ReadScreenResolution() {
  if (const QScreen* screen = QGuiApplication::primaryScreen())
    SetDefaultResolution(int(screen->logicalDotsPerInchX()), int(screen->logicalDotsPerInchY()));
}

}  // namespace

int RunDesktopProgram(int argc, char** argv) {
  // Codecs and the GIF code emitter first, before anything could load or save.
  ReportFileSizeLimitAsWriteError();
  InstallFormatCodecs();
  InstallLzwHooks();
  metafile::InstallMetafilePlayer(metafile::CreateQtCanvas);
  InstallParamsDialog();
  RegisterEffectsDialogUi();
  QApplication app(argc, argv);
  auto* splash = new TfrmSplash;
  splash->ShowFadingIn();
  QApplication::setApplicationName("Vantir Pictavo");
  ReadScreenResolution();

  TMainForm form;
  form.OpenOnFirstShow(QApplication::arguments().mid(1));
  // Placed before it shows, so that the dialogs it opens at once can centre on it.
  form.LoadSettings(TWindowSettings::DefaultPath());
  splash->close();
  form.show();
  return QApplication::exec();
}

}  // namespace pictavo
