/*
 * Checks the 43-byte filter file format: a three-byte header, nine little-endian 32-bit
 * coefficients and a 32-bit divisor. SaveFilterFile and LoadFilterFile work on paths and throw
 * EStreamError when the file cannot be opened. FormatFilterFile and ParseFilterFile work on bytes
 * and report ffOk, ffShort or ffWrongHeader. Short input keeps the bytes it has and zeros the
 * rest, while a bad header zeros the whole filter.
 */
#include <gtest/gtest.h>

#include "imageio/stream.h"
#include "processing/effects/filter_file.h"
#include "support/test_support.h"

namespace pictavo {
namespace {

TEST(FilterFile, RoundTripsThe43ByteLayout) {
  test::TempDir dir;
  // INT32_MIN and 0x12345678 test sign and byte order; the divisor -9 fills the last four bytes.
  const TConvolutionFilter filter{{-1, 2, -3, 4, std::numeric_limits<std::int32_t>::min(), 6, 7, 8, 0x12345678}, -9};
  SaveFilterFile(dir.File("f.flt"), filter);
  const std::vector<std::uint8_t> bytes = test::ReadFileBytes(dir.File("f.flt"));
  ASSERT_EQ(bytes.size(), 43u);
  // Bytes 0..2 are the header 1, 3, 3, and bytes 3..6 hold the first coefficient, -1, as FF FF FF
  // FF.
  EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + 7), (std::vector<std::uint8_t>{1, 3, 3, 0xFF, 0xFF, 0xFF, 0xFF}));
  // The ninth coefficient starts at 3 + 8 × 4 = 35 and is stored low byte first.
  EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin() + 35, bytes.begin() + 39), (std::vector<std::uint8_t>{0x78, 0x56, 0x34, 0x12}));
  TConvolutionFilter back;
  EXPECT_EQ(LoadFilterFile(dir.File("f.flt"), back), ffOk);
  EXPECT_EQ(back, filter);
}

TEST(FilterFile, ShortFilesKeepMissingBytesZeroAndWrongHeadersGiveZeros) {
  const std::vector<std::uint8_t> full = FormatFilterFile({{1, 2, 0x01020304, 4, 5, 6, 7, 8, 9}, 10});
  TConvolutionFilter f;
  // Header and ten bytes: two coefficients and the low half of the third.
  EXPECT_EQ(ParseFilterFile(full.data(), 13, f), ffShort);
  EXPECT_EQ(f, (TConvolutionFilter{{1, 2, 0x0304, 0, 0, 0, 0, 0, 0}, 0}));
  // Forty-two bytes are missing only the divisor's top byte.
  EXPECT_EQ(ParseFilterFile(full.data(), 42, f), ffShort);
  EXPECT_EQ(f.Coefficients[8], 9);
  EXPECT_EQ(f.Divisor, 0x0A);  // three of its four bytes, all that are there
  // Three bytes are a full header with no data, so every field stays zero.
  EXPECT_EQ(ParseFilterFile(full.data(), 3, f), ffShort);
  EXPECT_EQ(f, TConvolutionFilter{});
  std::vector<std::uint8_t> wrong = full;
  // The third header byte is changed from 3 to 4; the filter must be zeroed, even though Divisor
  // is set to 99 beforehand.
  wrong[2] = 4;
  f.Divisor = 99;
  EXPECT_EQ(ParseFilterFile(wrong.data(), wrong.size(), f), ffWrongHeader);
  EXPECT_EQ(f, TConvolutionFilter{});
  // Fewer than three bytes, or null with length zero, count as a wrong header rather than as short
  // input.
  EXPECT_EQ(ParseFilterFile(full.data(), 2, f), ffWrongHeader);
  EXPECT_EQ(ParseFilterFile(nullptr, 0, f), ffWrongHeader);
}

TEST(FilterFile, ExtraBytesAreIgnoredAndMissingFilesThrow) {
  test::TempDir dir;
  std::vector<std::uint8_t> bytes = FormatFilterFile(FindFilterPreset("Emboss")->Filter);
  // Seventeen bytes of 0xEE past byte 43 must not affect the result.
  bytes.resize(60, 0xEE);
  test::WriteFileBytes(dir.File("long.flt"), bytes);
  TConvolutionFilter f;
  EXPECT_EQ(LoadFilterFile(dir.File("long.flt"), f), ffOk);
  EXPECT_EQ(f, FindFilterPreset("Emboss")->Filter);
  TConvolutionFilter kept = f;
  // A failed load throws without changing the output filter, which still equals kept.
  EXPECT_THROW(LoadFilterFile(dir.File("missing.flt"), f), EStreamError);
  EXPECT_EQ(f, kept);
  EXPECT_THROW(SaveFilterFile(dir.File("no/such/dir.flt"), f), EStreamError);
}

}  // namespace
}  // namespace pictavo
