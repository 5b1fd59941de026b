#pragma once
// Loading an input the way every command does: by extension when it names a format we
// read, else by content.
#include <string>

#include "imageio/image_io.h"

namespace pictavo {

void LoadAny(TImageIO& io, const std::string& path);
// Why the last load or save failed, never empty.
std::string Reason(const TImageIO& io);

}  // namespace pictavo
