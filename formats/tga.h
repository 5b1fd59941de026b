#pragma once
// Targa files: colour-mapped, true-colour and gray images, raw or run-length encoded, with
// the footer and extension area of version 2.0.
#include <cstdint>

#include "imageio/bitmap.h"
#include "imageio/codec_table.h"
#include "imageio/params.h"
#include "imageio/progress.h"
#include "imageio/stream.h"

namespace pictavo {

// True when the 18-byte header has a known image type and pixel depth and the data does
// not start like a portable anymap; the position is restored.
bool IsTgaStream(TStream& stream);

void ReadTgaStream(TStream& stream, TBitmap& bitmap, TImageParams& params, TIOProgress& progress,
                   const TReadContext& context);
// Writes depth 1 (SamplesPerPixel 1, BitsPerSample 1), 4, 8 or else 24 bits.
void WriteTgaStream(TStream& stream, const TBitmap& bitmap, TImageParams& params, TIOProgress& progress,
                    const TWriteContext& context);

// The footer and extension area, shared by the reader and the writer.
constexpr std::int64_t kTgaFooterSize = 26;
constexpr std::int64_t kTgaExtensionSize = 495;

// Fills the extension fields of `params` with their defaults, then with the values of the
// extension area the footer of the stream starting at `start` points to, when there is one.
void ReadTgaExtension(TStream& stream, std::int64_t start, TImageParams& params);
// Writes the extension area at the stream's position, then the footer; false on a short write.
bool WriteTgaExtension(TStream& stream, std::int64_t start, const TImageParams& params);

}  // namespace pictavo
