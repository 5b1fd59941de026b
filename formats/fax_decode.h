#pragma once
// Decoding of CCITT fax data (modified Huffman, Group 3 one- and two-dimensional,
// Group 4) one row at a time. Decoded rows hold 1 for white, most significant bit first.
#include <cstdint>
#include <string>
#include <vector>

namespace pictavo {

enum TFaxScheme : std::uint8_t { fsModifiedHuffman, fsGroup3, fsGroup4 };

struct TFaxOptions {
  TFaxScheme Scheme = fsGroup4;
  bool TwoDimensional = false;  // Group 3 with T4Options bit 0
  bool LsbFirst = false;        // FillOrder other than 1
  std::int32_t Width = 0;
};

class TFaxDecoder {
 public:
  // `data` must outlive the decoder. The reference row starts all white.
  TFaxDecoder(const TFaxOptions& options, const std::uint8_t* data, std::size_t size);
  // Decodes the next row into `row` (ceil(width / 8) bytes). False, with Error() set,
  // when the row cannot be decoded.
  bool DecodeRow(std::uint8_t* row);
  const std::string& Error() const { return error_; }

 private:
  std::uint32_t Peek24() const;
  bool AtEnd() const { return pos_ >= bitCount_; }
  bool Fail(const char* reason);
  // Skips zero bits while an end-of-line code may follow; true when one was consumed.
  bool TakeEol();
  // Reads one run (make-up codes and a terminating code); -1 when none can be read.
  std::int64_t ReadRun(int color);
  bool Decode1D();
  bool Decode2D();
  void PushChange(std::int64_t position);
  void WriteRow(std::uint8_t* row) const;

  TFaxOptions opt_;
  std::vector<std::uint8_t> reversed_;
  const std::uint8_t* data_;
  std::size_t size_;
  std::uint64_t pos_ = 0;
  std::uint64_t bitCount_;
  // Changing positions of the reference and current rows, each ending in two sentinels.
  std::vector<std::int32_t> ref_, cur_;
  std::string error_;
};

}  // namespace pictavo
