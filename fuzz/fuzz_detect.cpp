// Format detection over arbitrary bytes: every content test must stay inside the data
// and leave the stream where it found it.
#include <cstdint>
#include <cstdlib>

#include "formats/install.h"
#include "imageio/detect.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool installed = (pictavo::InstallFormatCodecs(), true);
  (void)installed;
  pictavo::TByteSpanStream stream(data, std::int64_t(size));
  pictavo::DetectStreamFormat(stream);
  if (stream.Position() != 0) std::abort();
  return 0;
}
