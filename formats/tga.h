#pragma once
#include "imageio/stream.h"

namespace pictavo {

// True when the 18-byte header has a known image type and pixel depth and the data does
// not start like a portable anymap; the position is restored.
bool IsTgaStream(TStream& stream);

}  // namespace pictavo
