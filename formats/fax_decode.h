#pragma once
// Decoding of CCITT fax data (modified Huffman, Group 3 one- and two-dimensional,
// Group 4) one row at a time. Decoded rows hold 1 for white, most significant bit first.
#include <cstdint>
#include <string>
#include <vector>

#include "formats/fax_bit_reader.h"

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
  void WriteRow(std::uint8_t* row);

  TFaxOptions opt_;
  std::vector<std::uint8_t> reversed_;  // the data with FillOrder 2 bytes turned round
  TFaxBitReader in_;
  // Changing positions of the reference and current rows, each after a -1; the reference
  // ends in three sentinels equal to the width. The current row's store is used beyond
  // its changes, so its size is its room, not its count.
  std::vector<std::int32_t> ref_, cur_;
  // The row being written, 64 pixels a word, first pixel highest, and one word spare.
  std::vector<std::uint64_t> words_;
  std::string error_;
};

}  // namespace pictavo
