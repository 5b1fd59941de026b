/*
 * Builds a fixed 350 by 250 borderless splash window on a blue background, with the program
 * picture, name, version and a loading line. The window is centred on the primary screen's
 * available area. It fades in through a blocking local event loop.
 */
#include "workspace/splash.h"

#include <QApplication>
#include <QEventLoop>
#include <QLabel>
#include <QPropertyAnimation>
#include <QScreen>
#include <QVBoxLayout>

#include "workspace/program_picture.h"

namespace pictavo {

TfrmSplash::TfrmSplash() : QWidget(nullptr, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
  // Qt deletes the window once it is closed, so the caller's close() also frees it.
  setAttribute(Qt::WA_DeleteOnClose);
  setFixedSize(350, 250);
  setAutoFillBackground(true);
  QPalette palette = this->palette();
  palette.setColor(QPalette::Window, QColor(0x2d, 0x5f, 0x8b));
  palette.setColor(QPalette::WindowText, Qt::white);
  setPalette(palette);

  auto* layout = new QVBoxLayout(this);
  auto* picture = new QLabel;
  picture->setPixmap(ProgramPicture(96));
  picture->setAlignment(Qt::AlignCenter);
  auto* name = new QLabel("Vantir Pictavo");
  QFont bold = name->font();
  bold.setBold(true);
  bold.setPointSizeF(bold.pointSizeF() * 1.8);
  name->setFont(bold);
  name->setAlignment(Qt::AlignCenter);
  auto* version = new QLabel("Version 1.0");
  version->setAlignment(Qt::AlignCenter);
  auto* bottom = new QLabel("Loading the image workspace...");
  bottom->setAlignment(Qt::AlignCenter);
  layout->addWidget(picture);
  layout->addWidget(name);
  layout->addWidget(version);
  layout->addStretch();
  layout->addWidget(bottom);

  // Without a primary screen the window is not moved, and it stays wherever the system puts it.
  if (QScreen* screen = QApplication::primaryScreen())
    move(screen->availableGeometry().center() - rect().center());
}

void TfrmSplash::ShowFadingIn() {
  setWindowOpacity(0);
  show();
  QEventLoop loop;
  QPropertyAnimation fade(this, "windowOpacity");
  fade.setDuration(1000);
  fade.setStartValue(0.0);
  fade.setEndValue(1.0);
  connect(&fade, &QPropertyAnimation::finished, &loop, &QEventLoop::quit);
  fade.start();
  // Blocks for the one-second fade, repainting but holding back clicks and keys, and returns when
  // the animation's finished signal quits the loop.
  loop.exec(QEventLoop::ExcludeUserInputEvents);
}

}  // namespace pictavo
