/*
 * Round-trips rows through the TIFF LZW codec, whose encoder and decoder keep their state behind a
 * void pointer across per-row calls and release it on a final null call. It also decodes a
 * hand-built code sequence and checks that short or invalid data fails the row.
 */
#include <gtest/gtest.h>

#include "formats/tiff_lzw.h"

namespace pictavo {
namespace {

std::vector<std::uint8_t> Encode(const std::vector<std::vector<std::uint8_t>>& rows) {
  TMemoryStream out;
  void* state = nullptr;
  for (const auto& r : rows) EXPECT_TRUE(TiffLzwEncodeRow(r.data(), std::int64_t(r.size()), out, &state));
  // The null, zero-length call flushes the stream and must free the state, leaving it null.
  EXPECT_TRUE(TiffLzwEncodeRow(nullptr, 0, out, &state));
  EXPECT_EQ(state, nullptr);
  return out.Data();
}

std::vector<std::vector<std::uint8_t>> Rows(std::size_t length, int count, unsigned entropy) {
  std::vector<std::vector<std::uint8_t>> rows(static_cast<std::size_t>(count), std::vector<std::uint8_t>(length));
  // A fixed seed and a linear congruential step give the same rows on every run. The top byte
  // modulo entropy bounds the values, so entropy 1 gives all zeros.
  std::uint32_t state = 99;
  for (auto& r : rows)
    for (std::uint8_t& b : r) {
      state = state * 1664525u + 1013904223u;
      b = std::uint8_t((state >> 24) % entropy);
    }
  return rows;
}

// Both flat and noisy data, so the code width grows to 12 bits and the table restarts.
TEST(TiffLzwTest, RowsRoundTripThroughTableRestarts) {
  for (unsigned entropy : {1u, 4u, 256u}) {
    const auto rows = Rows(1001, 40, entropy);
    const std::vector<std::uint8_t> data = Encode(rows);
    void* state = nullptr;
    for (const auto& r : rows) {
      // Each call returns the next row of the requested length from the one buffer, with the state
      // carrying the read position.
      const std::uint8_t* got = TiffLzwDecodeRow(data.data(), std::int64_t(data.size()), std::int64_t(r.size()), &state);
      ASSERT_NE(got, nullptr);
      ASSERT_TRUE(std::equal(r.begin(), r.end(), got));
    }
    TiffLzwDecodeRow(nullptr, 0, 0, &state);
    EXPECT_EQ(state, nullptr);
  }
}

TEST(TiffLzwTest, KnownCodeSequenceDecodes) {
  // Clear, 'A', 'B', 258 ("AB"), end, in 9-bit codes.
  const std::vector<std::uint8_t> data = {0x80, 0x10, 0x48, 0x50, 0x28, 0x08};
  void* state = nullptr;
  const std::uint8_t* row = TiffLzwDecodeRow(data.data(), std::int64_t(data.size()), 4, &state);
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(row), 4), "ABAB");
  TiffLzwDecodeRow(nullptr, 0, 0, &state);
}

TEST(TiffLzwTest, TruncatedOrDamagedDataFailsTheRow) {
  const std::vector<std::uint8_t> data = Encode(Rows(300, 2, 256));
  void* state = nullptr;
  // Half the bytes cannot fill a 600-byte row.
  EXPECT_EQ(TiffLzwDecodeRow(data.data(), std::int64_t(data.size()) / 2, 600, &state), nullptr);
  TiffLzwDecodeRow(nullptr, 0, 0, &state);
  // A first code above 255 after a clear cannot be decoded.
  const std::vector<std::uint8_t> bad = {0x80, 0x4B, 0x00};
  EXPECT_EQ(TiffLzwDecodeRow(bad.data(), std::int64_t(bad.size()), 2, &state), nullptr);
  TiffLzwDecodeRow(nullptr, 0, 0, &state);
}

}  // namespace
}  // namespace pictavo
