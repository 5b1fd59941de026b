#pragma once
// PCX files: 1-, 2-, 4- and 8-bit palette images in one plane, 24-bit images as three
// planes and 16-colour images as four bit planes, raw or run-length encoded.
#include <cstdint>

#include "imageio/bitmap.h"
#include "imageio/codec_table.h"
#include "imageio/params.h"
#include "imageio/progress.h"
#include "imageio/stream.h"

namespace pictavo {

// Reads the PCX data at the stream's position; `context.DataSize` is its length (the rest
// of the stream when 0), limited to what the stream holds.
void ReadPcxStream(TStream& stream, TBitmap& bitmap, TImageParams& params, TIOProgress& progress,
                   const TReadContext& context);
// Writes at depth 1, 4, 8 or 24 chosen by BitsPerSample x SamplesPerPixel.
void WritePcxStream(TStream& stream, const TBitmap& bitmap, TImageParams& params,
                    TIOProgress& progress, const TWriteContext& context);

// Run-length encodes the `count` bytes source[offset], source[offset + stride], ... into
// `destination` (room for 2 * count + 1 bytes) and returns the bytes produced. An odd count
// gains a 0x00 so that the line decodes to an even number of bytes.
std::int64_t EncodePcxRle(std::uint8_t* destination, const std::uint8_t* source, std::int64_t count,
                          std::int64_t stride, std::int64_t offset);

// Decodes run-length lines from memory. A run that passes the end of a line carries over
// into the next one.
class TPcxRleDecoder {
 public:
  TPcxRleDecoder(const std::uint8_t* data, std::int64_t size) : data_(data), size_(size) {}
  // Fills `count` bytes; false when the data ends first.
  bool DecodeLine(std::uint8_t* line, std::int64_t count);

 private:
  const std::uint8_t* data_;
  std::int64_t size_;
  std::int64_t pos_ = 0;
  std::int64_t pending_ = 0;
  std::uint8_t value_ = 0;
};

}  // namespace pictavo
