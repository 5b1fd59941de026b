#include "view/image_box.h"

namespace pictavo {

TImageBox::TImageBox(QWidget* parent) : TImageView(parent) {
  io_.SetAttachedView(this);
  io_.OnProgress = [this](void*, int percent) { emit Progress(percent); };
  proc_.SetAttachedView(this);
  proc_.OnProgress = io_.OnProgress;
}

TImageBox::~TImageBox() {
  // The components let go while the view is still whole.
  proc_.SetAttachedView(nullptr);
  io_.SetAttachedView(nullptr);
}

}  // namespace pictavo
