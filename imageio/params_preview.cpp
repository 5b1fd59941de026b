/*
 * Writes a sample with the given parameters into memory and reads it back with the same format. It
 * reports the decoded picture, the byte count and the first failure as text, and exceptions from
 * either step also end up in Error.
 */
#include "imageio/params_preview.h"

#include <exception>

#include "imageio/image_io.h"
#include "imageio/stream.h"

namespace pictavo {

TParamsPreview EncodeParamsPreview(const TBitmap& sample, const TImageParams& params, std::int32_t fileType) {
  TParamsPreview preview;
  try {
    // Writers may convert the bitmap they are given; the sample stays as it is.
    TBitmap source = sample;
    TImageIO writer;
    writer.SetTargetBitmap(&source);
    // Assign leaves the writer's own JPEG warning counters as they were.
    writer.Params.Assign(params);
    TMemoryStream stream;
    writer.SaveToStreamOfType(stream, fileType);
    if (writer.Aborted) {
      preview.Error = writer.AbortReason.empty() ? "the writer failed" : writer.AbortReason;
      return preview;
    }
    // Taken before reading back, so Bytes stays set even when the read-back fails.
    preview.Bytes = stream.Size();
    stream.Seek(0);
    TImageIO reader;
    reader.SetTargetBitmap(&preview.Decoded);
    reader.LoadFromStreamOfType(stream, fileType);
    if (reader.Aborted) preview.Error = reader.AbortReason.empty() ? "the data did not read back" : reader.AbortReason;
  } catch (const std::exception& e) {
    preview.Error = e.what();
  }
  return preview;
}

}  // namespace pictavo
