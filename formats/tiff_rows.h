#pragma once
// The rows of one strip or tile as the converters want them: decompressed, the
// horizontal predictor undone and samples of fewer than 8 bits spread out.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "formats/fax_decode.h"
#include "formats/tiff_deflate.h"
#include "formats/tiff_samples.h"
#include "imageio/params.h"

namespace pictavo {

struct TTiffRowFormat {
  std::uint32_t Compression = 1;
  std::uint32_t FillOrder = 1;
  std::uint32_t T4Options = 0;
  std::uint32_t Predictor = 1;
  std::uint32_t BitsPerSample = 8;
  std::uint32_t SampleFormat = skUnsigned;
  std::uint32_t SamplesPerPixel = 1;
  std::uint32_t Photometric = 1;
  std::int32_t Width = 0;
  bool BigEndian = false;
  TTiffLzwDecoder Lzw = nullptr;
  // Rows in this strip or tile, and the shared tables of JPEG-compressed data.
  std::int64_t Rows = 0;
  const std::vector<std::uint8_t>* JpegTables = nullptr;

  // Bytes of one stored row (all samples interleaved).
  std::int64_t StoredRowBytes() const;
  // Bytes of one row after sample expansion.
  std::int64_t ExpandedRowBytes() const;
  TTiffSampleFormat Samples() const;
};

class TTiffRowSource {
 public:
  // `data` (one strip or tile) must outlive the source.
  TTiffRowSource(const TTiffRowFormat& format, const std::uint8_t* data, std::size_t size);
  ~TTiffRowSource();
  TTiffRowSource(const TTiffRowSource&) = delete;
  TTiffRowSource& operator=(const TTiffRowSource&) = delete;

  // The next row, or nullptr with Error() set.
  const std::uint8_t* Next();
  // The next `count` rows where they lie, when they are stored uncompressed and need no
  // sample expansion and the data hold them all; else nullptr and nothing is taken.
  const std::uint8_t* NextInPlace(std::int32_t count);
  // Passes over `count` rows (uncompressed ones without reading them); false with
  // Error() set when the data end first.
  bool Skip(std::int64_t count);
  const std::string& Error() const { return error_; }

 private:
  const std::uint8_t* Decompress();
  const std::uint8_t* Finish(const std::uint8_t* row);
  bool UndoPredictor();

  TTiffRowFormat f_;
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t pos_ = 0;
  std::int64_t rowBytes_;
  std::vector<std::uint8_t> raw_, expanded_, jpegRows_;
  std::int64_t jpegRow_ = 0;
  std::unique_ptr<TFaxDecoder> fax_;
  std::unique_ptr<TTiffInflater> inflater_;
  std::vector<std::uint8_t> predictorScratch_;
  void* lzwState_ = nullptr;
  std::string error_;
};

}  // namespace pictavo
