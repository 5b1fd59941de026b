#pragma once

namespace pictavo {

// Makes ShowEffectsDialog open the effects dialog; called once when the program starts.
void RegisterEffectsDialogUi();

}  // namespace pictavo
