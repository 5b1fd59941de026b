#pragma once
// Shared body of the icon and cursor fuzz targets: the content test, then the reader with
// and without an alpha mask, choosing the entry from the data's last byte.
#include <cstdint>

#include "formats/ico.h"
#include "formats/install.h"

namespace pictavo::fuzz {

using TIconReader = void (*)(TStream&, TBitmap&, TImageParams&, TImageMask*, TIOProgress&, bool);

template <bool (*Test)(TStream&), TIconReader Read, std::int32_t TImageParamsFields::*Index>
int IconFamily(const std::uint8_t* data, std::size_t size) {
  static const bool installed = (InstallFormatCodecs(), true);
  (void)installed;
  for (bool paramsOnly : {true, false}) {
    TByteSpanStream stream(data, std::int64_t(size));
    Test(stream);
    TBitmap bitmap;
    TImageParams params;
    TImageMask mask;
    TLocalProgress progress;
    params.*Index = size > 0 ? data[size - 1] % 4 : 0;
    Read(stream, bitmap, params, paramsOnly ? nullptr : &mask, progress.Link, paramsOnly);
  }
  return 0;
}

}  // namespace pictavo::fuzz
