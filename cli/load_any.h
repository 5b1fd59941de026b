#pragma once
// Loading an input the way every command does: by extension when it names a format we
// read, else by content.
#include <string>

#include "imageio/format_registry.h"
#include "imageio/image_io.h"

namespace pictavo {

extern const char* const kUnknownFormat;

// The format the file's extension names, if any.
const TFormatEntry* EntryOfFileName(const std::string& path);

// Whether LoadAny reads the file as TImageIO::LoadFromFile does (by its extension, or its
// content where that names another format), rather than by content alone.
bool LoadsLikeLoadFromFile(const std::string& path);
void LoadAny(TImageIO& io, const std::string& path);
// Why the last load or save failed, never empty.
std::string Reason(const TImageIO& io);

}  // namespace pictavo
