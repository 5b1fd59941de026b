#pragma once
// Encoding of black-and-white rows (1 = black, most significant bit first) as CCITT fax
// data. Bits not yet making a whole byte are carried from row to row.
#include <cstdint>
#include <vector>

namespace pictavo {

enum TFaxEncoding : std::uint8_t {
  feModifiedHuffman,  // each row byte-aligned, no end-of-line codes
  feGroup3OneD,       // an end-of-line code before every row, rows not aligned
  feGroup3TwoD,       // end-of-line code and tag bit before every row; the first row 1-D
  feGroup4,
};

class TFaxEncoder {
 public:
  TFaxEncoder(TFaxEncoding encoding, std::int32_t width);
  // Appends the codes of one row to `out` (whole bytes only).
  void EncodeRow(const std::uint8_t* row, std::vector<std::uint8_t>& out);
  // Appends the closing codes and the last, zero-padded, byte.
  void Finish(std::vector<std::uint8_t>& out);

 private:
  void Put(std::uint32_t bits, int length);
  void PutRun(std::int32_t run, int color);
  void PutRow1D();
  void PutRow2D();
  void Drain(std::vector<std::uint8_t>& out);

  TFaxEncoding encoding_;
  std::int32_t width_;
  bool firstRow_ = true;
  std::uint64_t acc_ = 0;
  int accBits_ = 0;
  std::vector<std::uint8_t> bytes_;
  // Changing positions of the current and reference rows, each ending in two sentinels.
  std::vector<std::int32_t> cur_, ref_;
};

// The changing positions of a row of `width` pixels (1 = black, white before the first
// pixel), followed by two entries equal to `width`.
void FindColorChanges(const std::uint8_t* row, std::int32_t width, std::vector<std::int32_t>& changes);

}  // namespace pictavo
