#pragma once
// "Effects" and "Color Adjust": the effects dialog on the active document.
#include "workspace/command_table.h"

namespace pictavo {

class TMainForm;

void RegisterEffectsCommands(TMainForm& form, TCommandTable& table);

}  // namespace pictavo
