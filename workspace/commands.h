#pragma once
// Every command the main window offers, wherever it is reached from (menu, tool bar,
// document context menu, keys).
#include <cstdint>

namespace pictavo {

enum class TCommand : std::uint8_t {
  New, Open, Save, SaveAs, SaveSettings, Scanner, SelectSource, Acquire, PrintPreview, Print,
  PrintSetup, Exit,
  Undo, CopyImage, CopySelection, Paste, PasteAsNew, PasteIntoSelection, ClearSelection, Crop,
  Effects, ScreenCapture, Wallpaper, ColorAdjust, Negative, Grayscale, Flip, FlipVertical,
  FlipHorizontal, RotateLeft, RotateRight, Rotate, Resize, Resample, ImageColors,
  ZoomIn, ZoomOut, ActualSize, FileView,
  Cascade, Tile, Arrange, MinimizeAll,
  Help, Support, Website, About,
  FitToWindow, PreviousImage, NextImage, CloseDocument, DropSelection,
};

}  // namespace pictavo
