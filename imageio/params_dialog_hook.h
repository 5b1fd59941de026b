#pragma once
// The format-parameters dialog is a widget; the image core only knows how to reach it, so
// that it stays free of Qt. The program installs the dialog at start-up.
#include <cstdint>

namespace pictavo {

class TImageIO;

// Shows the dialog on io.Params with the given pages; true when it closed with OK.
using TParamsDialogRunner = bool (*)(TImageIO& io, std::uint16_t pages);
void SetParamsDialogRunner(TParamsDialogRunner runner);

}  // namespace pictavo
