#pragma once
#include <cstdint>

#include "imageio/stream.h"

namespace pictavo {

// Offset of the first FF D8 FF within the 100 positions from the current one, or -1;
// the position is restored.
std::int64_t FindJpegStart(TStream& stream);

}  // namespace pictavo
