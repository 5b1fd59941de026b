/*
 * Checks the PackBits row coder: the packet bytes for runs, literals and long inputs, decoding
 * that skips the 0x80 no-op byte, and the -1 result when data ends early or would overrun the row.
 */
#include <gtest/gtest.h>

#include <numeric>

#include "formats/packbits.h"

namespace pictavo {
namespace {

std::vector<std::uint8_t> Pack(const std::vector<std::uint8_t>& row) {
  std::vector<std::uint8_t> out;
  PackBits(row.data(), row.size(), out);
  return out;
}

TEST(PackBitsTest, PacketsForRunsAndLiterals) {
  // 0xFC is -4 as a signed count, meaning 1 - (-4) = 5 copies.
  EXPECT_EQ(Pack({7, 7, 7, 7, 7}), (std::vector<std::uint8_t>{0xFC, 7}));
  EXPECT_EQ(Pack({7, 7, 7}), (std::vector<std::uint8_t>{2, 7, 7, 7}));
  EXPECT_EQ(Pack({1, 9, 9, 9, 9, 2}), (std::vector<std::uint8_t>{0, 1, 0xFD, 9, 0, 2}));
  std::vector<std::uint8_t> distinct(200);
  std::iota(distinct.begin(), distinct.end(), 0);
  const std::vector<std::uint8_t> packed = Pack(distinct);
  // The 200 distinct bytes split into literals of 128 and 72 bytes, with headers 127 and 71, so
  // the output is 200 + 2 bytes.
  ASSERT_EQ(packed.size(), 202u);
  EXPECT_EQ(packed[0], 127);
  EXPECT_EQ(packed[129], 71);
  // A run longer than 128 is split.
  EXPECT_EQ(Pack(std::vector<std::uint8_t>(130, 5)), (std::vector<std::uint8_t>{0x81, 5, 1, 5, 5}));
}

TEST(PackBitsTest, DecodingRestoresRowsAndSkipsTheNoOperationByte) {
  std::vector<std::uint8_t> row;
  for (int i = 0; i < 700; ++i) row.push_back(std::uint8_t(i % 37 < 20 ? 3 : i));
  std::vector<std::uint8_t> packed = Pack(row);
  packed.insert(packed.begin(), 0x80);
  std::vector<std::uint8_t> out(row.size());
  // The result counts every byte consumed, the leading no-op included.
  EXPECT_EQ(UnpackBits(packed.data(), packed.size(), out.data(), out.size()), std::ptrdiff_t(packed.size()));
  EXPECT_EQ(out, row);
}

TEST(PackBitsTest, DataEndingEarlyOrOverrunningTheRowFail) {
  std::vector<std::uint8_t> out(4);
  const std::vector<std::uint8_t> truncatedLiteral = {5, 1, 2};
  EXPECT_EQ(UnpackBits(truncatedLiteral.data(), truncatedLiteral.size(), out.data(), out.size()), -1);
  const std::vector<std::uint8_t> onlyNoOps(100, 0x80);
  // No-ops alone never fill the row.
  EXPECT_EQ(UnpackBits(onlyNoOps.data(), onlyNoOps.size(), out.data(), out.size()), -1);
  const std::vector<std::uint8_t> longRun = {0xF0, 9};
  // 0xF0 asks for 17 copies, more than the 4-byte row holds.
  EXPECT_EQ(UnpackBits(longRun.data(), longRun.size(), out.data(), out.size()), -1);
}

}  // namespace
}  // namespace pictavo
