// The fax code tables and the fax row coders.
#include <gtest/gtest.h>

#include <string>

#include "formats/fax_decode.h"
#include "formats/fax_encode.h"
#include "formats/fax_tables.h"

namespace pictavo {
namespace {

// Writes the low Length bits of Bits as '0' and '1', most significant first, so a code with Length
// 6 and Bits 7 reads "000111", the form the recommendation prints.
std::string CodeString(const TFaxCode& c) {
  std::string s;
  for (int i = c.Length - 1; i >= 0; --i) s += (c.Bits >> i) & 1 ? '1' : '0';
  return s;
}

// Packs a string of '0' and '1' into bytes, first character into the top bit; any other character
// counts as 0 and the last byte is padded with zero bits, so "0000011" becomes the single byte
// 0x06.
std::vector<std::uint8_t> BitsToBytes(const std::string& bits) {
  std::vector<std::uint8_t> out((bits.size() + 7) / 8);
  for (std::size_t i = 0; i < bits.size(); ++i)
    if (bits[i] == '1') out[i / 8] |= std::uint8_t(0x80 >> (i % 8));
  return out;
}

// The reverse of BitsToBytes, eight characters per byte, so padding bits that the encoder appends
// show up in the expected strings.
std::string BytesToBits(const std::vector<std::uint8_t>& bytes) {
  std::string s;
  for (std::uint8_t b : bytes)
    for (int i = 7; i >= 0; --i) s += (b >> i) & 1 ? '1' : '0';
  return s;
}

TEST(FaxTablesTest, EntriesMatchTheRecommendationsBitStrings) {
  const struct {
    const TFaxCode& Code;
    const char* Bits;
  } known[] = {
      {kFaxWhiteTerminating[0], "00110101"},   {kFaxWhiteTerminating[1], "000111"},
      {kFaxWhiteTerminating[29], "00000010"},  {kFaxWhiteTerminating[63], "00110100"},
      {kFaxBlackTerminating[0], "0000110111"}, {kFaxBlackTerminating[2], "11"},
      {kFaxBlackTerminating[19], "00001100111"}, {kFaxBlackTerminating[63], "000001100111"},
      {kFaxWhiteMakeup[0], "11011"},           {kFaxWhiteMakeup[26], "010011011"},
      {kFaxWhiteMakeup[25], "011000"},         {kFaxBlackMakeup[0], "0000001111"},
      {kFaxBlackMakeup[26], "0000001100101"},  {kFaxExtendedMakeup[0], "00000001000"},
      {kFaxExtendedMakeup[12], "000000011111"}, {kFaxEol, "000000000001"},
      {kFaxModeCodes[fmPass], "0001"},         {kFaxModeCodes[fmHorizontal], "001"},
      {kFaxModeCodes[fmVR3], "0000011"},       {kFaxModeCodes[fmVL2], "000010"},
  };
  for (const auto& k : known) EXPECT_EQ(CodeString(k.Code), k.Bits);
}

// Within one colour no code may be the prefix of another, or decoding would be ambiguous;
// runs must be in order.
TEST(FaxTablesTest, EachColoursCodesArePrefixFreeAndOrdered) {
  // Colour 0 takes the white tables, 1 the black; the extended make-up codes and the end-of-line
  // code are shared, so they join both sets.
  for (int color = 0; color < 2; ++color) {
    std::vector<TFaxCode> codes;
    const TFaxCode* term = color ? kFaxBlackTerminating : kFaxWhiteTerminating;
    const TFaxCode* makeup = color ? kFaxBlackMakeup : kFaxWhiteMakeup;
    for (int i = 0; i < 64; ++i) {
      EXPECT_EQ(term[i].Run, i);
      codes.push_back(term[i]);
    }
    for (int i = 0; i < 27; ++i) {
      EXPECT_EQ(makeup[i].Run, 64 * (i + 1));
      codes.push_back(makeup[i]);
    }
    for (int i = 0; i < 13; ++i) {
      EXPECT_EQ(kFaxExtendedMakeup[i].Run, 1792 + 64 * i);
      codes.push_back(kFaxExtendedMakeup[i]);
    }
    codes.push_back(kFaxEol);
    // Every ordered pair is tried, since a prefix test is one-sided; rfind(sa, 0) == 0 asks
    // whether sb starts with sa.
    for (const TFaxCode& a : codes)
      for (const TFaxCode& b : codes) {
        // Entries are compared by address, because each string trivially prefixes itself.
        if (&a == &b) continue;
        const std::string sa = CodeString(a), sb = CodeString(b);
        EXPECT_FALSE(sb.rfind(sa, 0) == 0) << sa << " prefixes " << sb;
      }
  }
}

// One encoder codes every row in turn, so the two-dimensional encodings can code each row against
// the one before; Finish runs once after the last row.
std::vector<std::uint8_t> EncodeRows(TFaxEncoding enc, std::int32_t width, const std::vector<std::vector<std::uint8_t>>& rows) {
  TFaxEncoder e(enc, width);
  std::vector<std::uint8_t> out;
  for (const auto& r : rows) e.EncodeRow(r.data(), out);
  e.Finish(out);
  return out;
}

TEST(FaxEncodeTest, RunsUseMakeupCodesAndAZeroWhiteRunBeforeBlack) {
  // A row starting black: white run 0, then black 8.
  const std::vector<std::vector<std::uint8_t>> black = {{0xFF}};
  // White 0 is "00110101" and black 8 is "000101"; those 14 bits are padded with two zeros to a
  // whole byte.
  EXPECT_EQ(BytesToBits(EncodeRows(feModifiedHuffman, 8, black)), "00110101" "000101" "00");
  // 3000 white pixels: 2560 make-up, 384 make-up, terminating 56, padding.
  const std::vector<std::vector<std::uint8_t>> white = {std::vector<std::uint8_t>(375, 0)};
  // 375 zero bytes are 3000 white pixels, split as 2560 + 384 + 56; the 28 code bits are padded
  // with four zeros to 32.
  EXPECT_EQ(BytesToBits(EncodeRows(feModifiedHuffman, 3000, white)), "000000011111" "00110111" "01011001" "0000");
}

TEST(FaxDecodeTest, ModifiedHuffmanRowOfMakeupAndZeroTerminatingCode) {
  // White make-up 1728 (entry 26 of 64 × (i + 1)) and white terminating 0 fill a 1728-pixel row;
  // 17 bits become three bytes.
  const std::vector<std::uint8_t> data = BitsToBytes(std::string("010011011") + "00110101");
  TFaxDecoder d({fsModifiedHuffman, false, false, 1728}, data.data(), data.size());
  std::vector<std::uint8_t> row(216);
  ASSERT_TRUE(d.DecodeRow(row.data())) << d.Error();
  // The decoder writes white as set bits, so a fully white row is 216 bytes of 0xFF.
  EXPECT_EQ(row, std::vector<std::uint8_t>(216, 0xFF));
}

// Rows with runs of every length class, edges at the row's ends and widths off byte bounds.
std::vector<std::vector<std::uint8_t>> SampleRows(std::int32_t width, int count) {
  std::vector<std::vector<std::uint8_t>> rows;
  std::uint32_t state = 12345;
  for (int r = 0; r < count; ++r) {
    std::vector<std::uint8_t> row((width + 7) / 8, 0);
    std::int32_t x = 0;
    bool black = r % 3 == 1;
    while (x < width) {
      state = state * 1664525u + 1013904223u;
      // Rows with r % 4 == 0 take runs of 0 to 2999 from the top 12 state bits, long enough for
      // make-up codes; the others take 1 to 32 from the top five bits. A zero-length run only
      // flips the colour.
      const std::int32_t run = (r % 4 == 0) ? std::int32_t(state >> 20) % 3000 : std::int32_t(state >> 27) + 1;
      for (std::int32_t i = x; i < std::min(width, x + run); ++i)
        if (black) row[i / 8] |= std::uint8_t(0x80 >> (i % 8));
      x += run;
      black = !black;
    }
    rows.push_back(row);
  }
  // Row 2 is cleared to white whatever it held.
  if (count > 2) rows[2].assign(rows[2].size(), 0);  // an all-white row
  return rows;
}

TEST(FaxRoundTripTest, EveryEncodingDecodesToTheRowsItWasGiven) {
  const struct {
    TFaxEncoding Enc;
    TFaxScheme Scheme;
    bool TwoD;
  } cases[] = {
      {feModifiedHuffman, fsModifiedHuffman, false},
      {feGroup3OneD, fsGroup3, false},
      {feGroup3TwoD, fsGroup3, true},
      {feGroup4, fsGroup4, false},
  };
  // One pixel, a width off the byte bound, a standard fax line, and a width wider than any single
  // run in SampleRows.
  for (std::int32_t width : {1, 13, 1728, 5003}) {
    const auto rows = SampleRows(width, 12);
    for (const auto& c : cases) {
      SCOPED_TRACE(::testing::Message() << "encoding " << int(c.Enc) << " width " << width);
      const std::vector<std::uint8_t> data = EncodeRows(c.Enc, width, rows);
      for (bool lsb : {false, true}) {
        std::vector<std::uint8_t> stored = data;
        // Reversing every byte gives the least-significant-first fill order; the third decoder
        // field tells it to read that way.
        if (lsb)
          for (std::uint8_t& b : stored) {
            std::uint8_t r = 0;
            // Bit i moves to bit 7 - i, so 0x06 becomes 0x60.
            for (int i = 0; i < 8; ++i) r = std::uint8_t(r | (((b >> i) & 1) << (7 - i)));
            b = r;
          }
        TFaxDecoder d({c.Scheme, c.TwoD, lsb, width}, stored.data(), stored.size());
        std::vector<std::uint8_t> row((width + 7) / 8);
        for (const auto& expected : rows) {
          ASSERT_TRUE(d.DecodeRow(row.data())) << d.Error();
          for (std::int32_t x = 0; x < width; ++x) {
            const bool black = expected[x / 8] & (0x80 >> (x % 8));
            const bool white = row[x / 8] & (0x80 >> (x % 8));
            // The input marks black with set bits and the decoder marks white with them, so each
            // pixel within the width must differ; padding bits are not checked.
            ASSERT_NE(black, white) << "pixel " << x;
          }
        }
      }
    }
  }
}

TEST(FaxDecodeTest, DamagedDataFailsTheRowInsteadOfWritingOutsideIt) {
  std::vector<std::uint8_t> row(2);
  // Vertical mode three right of b1 at the row's end.
  const auto beyond = BitsToBytes("0000011");
  // "0000011" is VR3. With the all-white first reference row, b1 sits at the row end 8, so a1
  // would land at 11 and the row has to fail.
  TFaxDecoder a({fsGroup4, false, false, 8}, beyond.data(), beyond.size());
  EXPECT_FALSE(a.DecodeRow(row.data()));
  // Row 1: white 1, black 1, then V0 to the end; row 2: VL3 puts a1 left of the row.
  const auto before = BitsToBytes(std::string("001" "000111" "010" "1") + "0000010");
  TFaxDecoder b({fsGroup4, false, false, 16}, before.data(), before.size());
  EXPECT_TRUE(b.DecodeRow(row.data())) << b.Error();
  EXPECT_FALSE(b.DecodeRow(row.data()));
  EXPECT_EQ(b.Error(), "fax vertical mode outside the row");
}

TEST(FaxDecodeTest, InputThatHoldsNoCodesEndsTheRowAtTheEndOfTheData) {
  std::vector<std::uint8_t> row(4);
  for (TFaxScheme scheme : {fsModifiedHuffman, fsGroup3, fsGroup4}) {
    const std::vector<std::uint8_t> zeros(64, 0);
    // 64 zero bytes never finish a code, since every code in these tables holds a one bit. Empty
    // input with a null pointer must fail the same way, in both one- and two-dimensional modes.
    TFaxDecoder d({scheme, false, false, 30}, zeros.data(), zeros.size());
    EXPECT_FALSE(d.DecodeRow(row.data()));
    TFaxDecoder empty({scheme, true, false, 30}, nullptr, 0);
    EXPECT_FALSE(empty.DecodeRow(row.data()));
  }
}

TEST(FaxDecodeTest, CodesThatMeetTheEndOfTheData) {
  const struct {
    const char* Name;
    TFaxScheme Scheme;
    std::int32_t Width;
    std::string Bits;
    int GoodRows;
    const char* Error;
  } cases[] = {
      // Past the first bytes the upcoming bits come from fewer than eight bytes.
      {"one-bit rows filling every byte", fsGroup4, 8, std::string(72, '1'), 72, "fax data ended inside a row"},
      {"make-up code in the last bit", fsGroup4, 16, "001" "11011", 0, "fax horizontal mode without its two runs"},
      {"fill bits and an end of line before the last row", fsGroup3, 8, "0000000" "000000000001" "10011", 1,
       "fax data ended inside a row"},
      {"terminating code in the last bit", fsModifiedHuffman, 8, "10011", 1, "fax data ended inside a row"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::vector<std::uint8_t> data = BitsToBytes(c.Bits);
    TFaxDecoder d({c.Scheme, false, false, c.Width}, data.data(), data.size());
    std::vector<std::uint8_t> row(std::size_t(c.Width + 7) / 8);
    for (int y = 0; y < c.GoodRows; ++y) {
      ASSERT_TRUE(d.DecodeRow(row.data())) << "row " << y << ": " << d.Error();
      // Every good row in these cases is white, and width 8 leaves no padding, so each byte is
      // 0xFF.
      EXPECT_EQ(row, std::vector<std::uint8_t>(row.size(), 0xFF));
    }
    EXPECT_FALSE(d.DecodeRow(row.data()));
    EXPECT_EQ(d.Error(), c.Error);
  }
}

TEST(FaxRoundTripTest, RunsMeetingTheEdgesOf64PixelWordsKeepEveryPixel) {
  constexpr std::int32_t kWidth = 130;
  // Spans start and end on both sides of pixels 64 and 128 and run to the row's last pixel, 129;
  // 130 pixels need 17 bytes.
  const std::pair<std::int32_t, std::int32_t> spans[] = {{0, 64},    {63, 65}, {64, 128}, {127, 130},
                                                         {129, 130}, {0, 130}, {1, 129}};
  std::vector<std::vector<std::uint8_t>> rows;
  for (const auto& [from, to] : spans) {
    std::vector<std::uint8_t> row((kWidth + 7) / 8, 0);
    for (std::int32_t x = from; x < to; ++x) row[x / 8] |= std::uint8_t(0x80 >> (x % 8));
    rows.push_back(row);
  }
  // Group 4 codes each row against the one before, so rows whose edges move past one another are
  // coded with vertical, pass and horizontal modes.
  const std::vector<std::uint8_t> data = EncodeRows(feGroup4, kWidth, rows);
  TFaxDecoder d({fsGroup4, false, false, kWidth}, data.data(), data.size());
  std::vector<std::uint8_t> row((kWidth + 7) / 8);
  for (const auto& black : rows) {
    ASSERT_TRUE(d.DecodeRow(row.data())) << d.Error();
    std::vector<std::uint8_t> expected(black.size());
    // The decoder writes white as set bits, so the expected row is the complement of the black
    // row.
    for (std::size_t i = 0; i < black.size(); ++i) expected[i] = std::uint8_t(~black[i]);
    // 130 % 8 is 2, so 0xFF >> 2 = 0x3F sets the six bits after pixel 129.
    expected.back() |= 0xFF >> (kWidth % 8);  // the bits after the last pixel read white
    EXPECT_EQ(row, expected);
  }
}

}  // namespace
}  // namespace pictavo
