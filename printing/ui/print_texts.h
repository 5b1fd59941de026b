#pragma once
// The print forms' texts in the language the I/O component asks for.
#include <QString>

#include "imageio/image_io.h"

namespace pictavo {

enum class TPrintText {
  Print, Margins, Inches, Top, Left, Right, Bottom, Position, Size, Normal, FitToPage,
  StretchToPage, SpecifiedSize, Width, Height, GammaCorrection, Value, Preview, Ok, Cancel,
  PrintSetup, LeftMargin, TopMargin, RightMargin, BottomMargin, LocationSize, TopLeft,
  TopCenter, TopRight, CenterLeft, Center, CenterRight, BottomLeft, BottomCenter, BottomRight,
  Close,
};

QString PrintText(TUiLanguage language, TPrintText text);

// A group box caption: the text with a space on each side.
QString GroupCaption(TUiLanguage language, TPrintText text);

// The margins group's caption and the size fields' unit, which follow the measure unit.
QString MarginsCaption(TUiLanguage language, TMeasureUnit unit);
QString UnitText(TUiLanguage language, TMeasureUnit unit);

}  // namespace pictavo
