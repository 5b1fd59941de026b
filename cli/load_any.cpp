/*
 * Decides how an input is loaded and supplies the shared failure wording. LoadAny uses
 * LoadFromFile when the extension names a registered format other than .pix, and otherwise detects
 * the format from the content.
 */
#include "cli/load_any.h"

#include "imageio/detect.h"

namespace pictavo {

const char* const kUnknownFormat = "the file is not in a format this program reads";

const TFormatEntry* EntryOfFileName(const std::string& path) {
  const std::string ext = LowerExtension(path);
  // LowerExtension keeps the leading dot (see the ".pix" test below), so substr(1) drops it before
  // the registry lookup.
  return ext.empty() ? nullptr : EntryByExtension(ext.substr(1));
}

std::string Reason(const TImageIO& io) { return io.AbortReason.empty() ? "the data is invalid" : io.AbortReason; }

bool LoadsLikeLoadFromFile(const std::string& path) {
  return EntryOfFileName(path) && LowerExtension(path) != ".pix";
}

void LoadAny(TImageIO& io, const std::string& path) {
  if (LoadsLikeLoadFromFile(path)) {
    io.LoadFromFile(path);
    return;
  }
  const std::int32_t detected = DetectFileFormat(path, false);
  if (detected == ftNone) {
    // Opening the file reports a missing or unreadable file before "unknown format".
    TFileStream probe(path, TFileStream::fmOpenRead);
    // The content names no known format, so the load is marked aborted with the common reason.
    io.Aborted = true;
    io.AbortReason = kUnknownFormat;
    return;
  }
  io.LoadFromFileOfType(path, detected);
}

}  // namespace pictavo
