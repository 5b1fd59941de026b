#include "workspace/commands.h"

namespace pictavo {

bool CommandPending(TCommand c) {
  switch (c) {
    case TCommand::SaveSettings: case TCommand::Scanner: case TCommand::SelectSource:
    case TCommand::Acquire: case TCommand::PrintPreview: case TCommand::Print:
    case TCommand::PrintSetup: case TCommand::ScreenCapture:
    case TCommand::Wallpaper: case TCommand::Negative:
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
