#pragma once
// The window shown while the program starts: borderless, on top, centred, fading in.
#include <QWidget>

namespace pictavo {

class TfrmSplash : public QWidget {
  Q_OBJECT

 public:
  TfrmSplash();
  // Shows the window and runs the 1000 ms fade-in, painting it as it goes.
  void ShowFadingIn();
};

}  // namespace pictavo
