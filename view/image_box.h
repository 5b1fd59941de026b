#pragma once
// The view every document window holds: an image view with its own I/O and processing
// components, whose progress it forwards. The owner gives the processor its clipboard.
#include "imageio/image_io.h"
#include "processing/image_proc.h"
#include "view/image_view.h"

namespace pictavo {

class TImageBox : public TImageView {
  Q_OBJECT

 public:
  explicit TImageBox(QWidget* parent = nullptr);
  ~TImageBox() override;

  TImageIO& IO() { return io_; }
  TImageProc& Proc() { return proc_; }

 private:
  TImageIO io_;
  TImageProc proc_;
};

}  // namespace pictavo
