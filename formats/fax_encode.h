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
  void Put(std::uint32_t bits, int length) {
    acc_ = (acc_ << length) | bits;
    accBits_ += length;
    if (accBits_ >= 32) PutWord();
  }
  void PutWord();
  void PadToByte();
  void PutRun(std::int32_t run, int color);
  void PutRow1D();
  void PutRow2D();
  void Drain(std::vector<std::uint8_t>& out);

  TFaxEncoding encoding_;
  std::int32_t width_;
  bool firstRow_ = true;
  // Code bits not yet in `bytes_`, the last `accBits_` (under 32) of `acc_`.
  std::uint64_t acc_ = 0;
  int accBits_ = 0;
  std::vector<std::uint8_t> bytes_;  // whole bytes of the row being coded
  // Changing positions of the current and reference rows, ending in two sentinels and
  // three on the reference row.
  std::vector<std::int32_t> cur_, ref_;
};

// The changing positions of a row of `width` pixels (1 = black, white before the first
// pixel), followed by two entries equal to `width`.
void FindColorChanges(const std::uint8_t* row, std::int32_t width, std::vector<std::int32_t>& changes);

}  // namespace pictavo
