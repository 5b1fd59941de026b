#pragma once
#include <string>

#include "imageio/stream.h"

namespace pictavo {

// The next header token: a run of letters and digits, or "#" + a comment line trimmed of
// blanks; empty at the end of the stream.
std::string ReadPnmToken(TStream& stream);
// True when the header names P1..P6 and a positive width and height; position restored.
bool IsPnmStream(TStream& stream);

}  // namespace pictavo
