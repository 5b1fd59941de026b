#pragma once
// GIF files: the one-image writer, the block reader and the hook queries.
#include <cstdint>
#include <stdexcept>
#include <string>

#include "imageio/bitmap.h"
#include "imageio/mask.h"
#include "imageio/params.h"
#include "imageio/progress.h"
#include "imageio/stream.h"

namespace pictavo {

// Thrown by a decoder hook for damaged image data; the reader turns it into its abort
// reason, since the hook itself has no way to report.
class EGifDataError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Reads image GifImageIndex (or only the parameters); imageCounter receives the number
// of image descriptors met. mask, when given, receives the transparency.
void ReadGifStream(TStream& stream, TBitmap& bitmap, std::int32_t& imageCounter, TImageMask* mask,
                   bool paramsOnly, TIOProgress& progress, TImageParams& params);
// Writes a one-image GIF file through the GIF encoder hook.
void WriteGifStream(TStream& stream, const TBitmap& bitmap, TImageParams& params, TIOProgress& progress);

bool IsGifDecoderInstalled();
bool IsGifEncoderInstalled();
// Image descriptors in a GIF file; 0 when it is not a GIF file or cannot be read.
std::int32_t CountGifImages(const std::string& fileName);
// The same from the stream's position; damage after the last whole image ends the count.
std::int32_t CountGifImages(TStream& stream);

}  // namespace pictavo
