#pragma once
// Shared body of the icon and cursor fuzz targets: the content test, then every entry of
// the directory (as a user picks them one by one) in header-only mode, with an alpha mask
// and composed over a background; the last byte chooses a white or a black background.
#include <algorithm>
#include <cstdint>

#include "formats/ico.h"
#include "formats/install.h"

namespace pictavo::fuzz {

using TIconReader = void (*)(TStream&, TBitmap&, TImageParams&, TImageMask*, TIOProgress&, bool);

// More entries add nothing but time: each is read the same way.
constexpr std::int32_t kMaxEntriesTried = 12;

enum class TIconRead { ParamsOnly, WithMask, Composed };

template <bool (*Test)(TStream&), TIconReader Read, std::int32_t TImageParamsFields::*Index,
          TBgrTriple TImageParamsFields::*Background>
int IconFamily(const std::uint8_t* data, std::size_t size) {
  static const bool installed = (InstallFormatCodecs(), true);
  (void)installed;
  if (size < 6) return 0;
  {
    TByteSpanStream stream(data, std::int64_t(size));
    Test(stream);
  }
  // A bitmap file in place of the directory is read once, as the readers do.
  const bool bitmapFile = data[0] == 'B' && data[1] == 'M';
  const std::int32_t entries = bitmapFile ? 1 : std::min<std::int32_t>(data[4] | (data[5] << 8), kMaxEntriesTried);
  const TBgrTriple background = (data[size - 1] & 1) ? TBgrTriple{255, 255, 255} : TBgrTriple{};
  for (std::int32_t index = 0; index < std::max(entries, 1); ++index)
    for (TIconRead how : {TIconRead::ParamsOnly, TIconRead::WithMask, TIconRead::Composed}) {
      TByteSpanStream stream(data, std::int64_t(size));
      TBitmap bitmap;
      TImageParams params;
      TImageMask mask;
      TLocalProgress progress;
      params.*Index = index;
      params.*Background = background;
      Read(stream, bitmap, params, how == TIconRead::WithMask ? &mask : nullptr, progress.Link,
           how == TIconRead::ParamsOnly);
    }
  return 0;
}

}  // namespace pictavo::fuzz
