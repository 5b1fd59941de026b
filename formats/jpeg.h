#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <stdexcept>

#include "imageio/bitmap.h"
#include "imageio/params.h"
#include "imageio/progress.h"
#include "imageio/row_source.h"
#include "imageio/stream.h"

namespace pictavo {

// A library error while writing a JPEG ("JPeg corrupted file"); the reader catches its own.
class EJpegError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Offset of the first FF D8 FF within the 100 positions from the current one, or -1;
// the position is restored.
std::int64_t FindJpegStart(TStream& stream);
// Decodes the JPEG that starts within the first 100 bytes from the stream's position.
void ReadJpegStream(TStream& stream, TBitmap& bitmap, TImageParams& params, bool paramsOnly, TIOProgress& progress);
// The same decode as rows handed out one band at a time; null, with the link failed, when
// the data cannot be decoded. The stream must outlive the source.
std::unique_ptr<TRowSource> OpenJpegRowSource(TStream& stream, TImageParams& params, TIOProgress& progress);
// Encodes a pxRgb24 or pxMono1 bitmap; a library error also throws EJpegError.
void WriteJpegStream(TStream& stream, const TBitmap& bitmap, TImageParams& params, TIOProgress& progress);
// The same from rows, read once from the top.
void WriteJpegRows(TStream& stream, TRowSource& rows, TImageParams& params, TIOProgress& progress);
// Parses an APP1 payload into the Exif fields; true when it was an EXIF block.
bool ReadExifBlock(const std::uint8_t* data, std::size_t length, TImageParams& params);

}  // namespace pictavo
