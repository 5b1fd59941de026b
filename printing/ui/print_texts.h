#pragma once
// The print forms' texts in the language the I/O component asks for.
#include <QString>

#include "imageio/image_io.h"
#include "imageio/language_table.h"

namespace pictavo {

QString PrintText(TUiLanguage language, TUiText text);

// A group box caption: the text with a space on each side.
QString GroupCaption(TUiLanguage language, TUiText text);

// The margins group's caption and the size fields' unit, which follow the measure unit.
QString MarginsCaption(TUiLanguage language, TMeasureUnit unit);
QString UnitText(TUiLanguage language, TMeasureUnit unit);

}  // namespace pictavo
