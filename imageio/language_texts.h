#pragma once
// The built-in rows of the language table; the lookup rules live in language_table.cpp.
#include <array>
#include <string_view>

#include "imageio/language_table.h"

namespace pictavo {

using TUiRow = std::array<std::string_view, kUiTextCount>;

// The built-in row of a concrete language; null for ulSystem, ulUser and unknown values.
const TUiRow* BuiltInUiTexts(TUiLanguage language);

}  // namespace pictavo
