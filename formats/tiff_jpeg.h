#pragma once
// JPEG data inside TIFF files: the strips and tiles of compression 7 (with the file's
// shared JPEGTables), and the whole-image interchange stream of the old compression 6.
#include <cstdint>
#include <string>
#include <vector>

#include "formats/tiff_dir.h"
#include "formats/tiff_tags.h"
#include "imageio/bitmap.h"
#include "imageio/progress.h"

namespace pictavo {

struct TTiffJpegChunk {
  const std::vector<std::uint8_t>* Tables = nullptr;  // may be empty
  bool RgbData = false;  // components stored as RGB rather than YCbCr
  std::int32_t Width = 0;
  std::uint32_t Samples = 3;
  std::int64_t Rows = 0;  // rows wanted; more in the data are ignored
};

// Decodes one strip or tile into `rows` (Rows x Width x Samples bytes, 8-bit samples).
// False, with `error` set, on damaged data, data that end early or data whose size or
// components differ from what the directory says.
bool DecodeTiffJpegChunk(const TTiffJpegChunk& chunk, const std::uint8_t* data, std::size_t size,
                         std::vector<std::uint8_t>& rows, std::string& error);

// Compression 6 with JPEGInterchangeFormat: the interchange stream decoded whole.
void ReadTiffOldJpeg(TStream& stream, const TTiffInfo& info, TBitmap& bitmap, TIOProgress& progress);

}  // namespace pictavo
