#include "cli/load_any.h"

#include "imageio/detect.h"
#include "imageio/format_registry.h"

namespace pictavo {

std::string Reason(const TImageIO& io) { return io.AbortReason.empty() ? "the data is invalid" : io.AbortReason; }

void LoadAny(TImageIO& io, const std::string& path) {
  std::string ext = LowerExtension(path);
  const TFormatEntry* entry = ext.empty() ? nullptr : EntryByExtension(ext.substr(1));
  if (entry && ext != ".pix") {
    io.LoadFromFile(path);
    return;
  }
  const std::int32_t detected = DetectFileFormat(path, false);
  if (detected == ftNone) {
    // Opening the file reports a missing or unreadable file before "unknown format".
    TFileStream probe(path, TFileStream::fmOpenRead);
    io.Aborted = true;
    io.AbortReason = "the file is not in a format this program reads";
    return;
  }
  io.LoadFromFileOfType(path, detected);
}

}  // namespace pictavo
