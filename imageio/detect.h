#pragma once
#include <cstdint>
#include <string>

#include "imageio/stream.h"

namespace pictavo {

// The format code of the data at the stream's position, or 0; the position is restored.
std::int32_t DetectStreamFormat(TStream& stream);
// Detects a file's format; with checkExtension the result must agree with the file's
// extension (an icon or cursor is named by it). A file that cannot be opened gives 0.
std::int32_t DetectFileFormat(const std::string& fileName, bool checkExtension);

// The format whose signature starts the file, for the formats whose first bytes no other
// format can begin with (PNG, JPEG, GIF, BMP, TIFF); 0 for any other or an unreadable file.
// A name's extension can be wrong; these signatures cannot.
std::int32_t FileSignatureFormat(const std::string& fileName);

}  // namespace pictavo
