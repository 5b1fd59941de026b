#pragma once
#include <memory>
#include <string>

#include "imageio/bitmap.h"
#include "imageio/codec_table.h"
#include "imageio/params.h"
#include "imageio/progress.h"
#include "imageio/stream.h"

namespace pictavo {

// The next header token: a run of letters and digits, or "#" + a comment line trimmed of
// blanks; empty at the end of the stream.
std::string ReadPnmToken(TStream& stream);
// True when the header names P1..P6 and a positive width and height; position restored.
bool IsPnmStream(TStream& stream);

// Reads P1..P6 from the current position. Samples are scaled from the file's maximum to
// 0..255; maxima above 255 mean two big-endian bytes a binary sample.
void ReadPnmStream(TStream& stream, TBitmap& bitmap, TImageParams& params, TIOProgress& progress,
                   const TReadContext& context);
// Writes P4 (1-bit), P5 (8-bit gray) or P6 with the comments of `PxmComments`.
void WritePnmStream(TStream& stream, const TBitmap& bitmap, TImageParams& params,
                    TIOProgress& progress, const TWriteContext& context);

// Binary anymaps as rows (imageio/row_source.h); null for the ASCII variants.
std::unique_ptr<TRowSource> OpenPnmRows(TStream& stream, TImageParams& params, TIOProgress& progress,
                                        const TReadContext& context);
bool CanWritePnmRows(const TRowLayout& layout, const TImageParams& params, const TWriteContext& context);
void WritePnmRows(TStream& stream, TRowSource& rows, TImageParams& params, TIOProgress& progress,
                  const TWriteContext& context);

// A header token as a decimal number, -1 when it is not one.
long long PnmTokenNumber(const std::string& token);

}  // namespace pictavo
