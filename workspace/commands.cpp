#include "workspace/commands.h"

namespace pictavo {

bool CommandPending(TCommand c) {
  switch (c) {
    case TCommand::SaveSettings: case TCommand::PrintPreview: case TCommand::Print:
    case TCommand::PrintSetup: case TCommand::Effects: case TCommand::ScreenCapture:
    case TCommand::Wallpaper: case TCommand::ColorAdjust: case TCommand::Negative:
    case TCommand::Grayscale: case TCommand::Flip: case TCommand::FlipVertical:
    case TCommand::FlipHorizontal: case TCommand::RotateLeft: case TCommand::RotateRight:
    case TCommand::Rotate: case TCommand::Resize: case TCommand::Resample:
    case TCommand::ImageColors:
      return true;
    default:
      return false;
  }
}

}  // namespace pictavo
