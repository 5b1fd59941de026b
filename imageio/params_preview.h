#pragma once
// What a format's parameters do to a picture: a sample is written with them and read back,
// as a save and a later load would.
#include <cstdint>
#include <string>

#include "imageio/bitmap.h"
#include "imageio/params.h"

namespace pictavo {

struct TParamsPreview {
  TBitmap Decoded;         // the sample as it reads back
  std::int64_t Bytes = 0;  // size of the written data
  std::string Error;       // why it could not be written or read back; empty when it could
};

TParamsPreview EncodeParamsPreview(const TBitmap& sample, const TImageParams& params, std::int32_t fileType);

}  // namespace pictavo
