#pragma once
// The Image menu's own commands: Negative, Grayscale, the flips and quarter turns, Rotate
// with its preview, Resize, Resample and Image Colors.
#include <QString>

#include "workspace/command_table.h"

namespace pictavo {

class TMainForm;
class TfrmChildView;

// Shown instead of a dialog that would divide by the image's size.
inline constexpr char kImageHasNoPixels[] = "The image has no pixels to work on.";

QString ImageColorsText(std::uint32_t colors);

class TImageCommands {
 public:
  explicit TImageCommands(TMainForm& form) : form_(form) {}
  void Register(TCommandTable& table);

  void Rotate(TfrmChildView& document);
  // Resize when `resample` is false.
  void ChangeSize(TfrmChildView& document, bool resample);
  void ImageColors(TfrmChildView& document);

 private:
  bool RefuseEmpty(TfrmChildView& document);

  TMainForm& form_;
};

}  // namespace pictavo
