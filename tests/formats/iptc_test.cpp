/*
 * Tests the IPTC block writer and reader against each other and against exiftool. SaveIptcToBuffer
 * turns a TIptcList into a 26-byte resource header followed by the records. LoadIptcFromBuffer
 * parses such a block back into a list, skipping other resources and stopping at the first damaged
 * record while keeping the items before it. The round trip covers both record length forms and the
 * padding to an even size, and a table of damaged inputs pins down which partial records survive.
 */
#include <gtest/gtest.h>

#include "formats/iptc.h"
#include "jpeg_test_support.h"
#include "support/test_support.h"

namespace pictavo {
namespace {

// Copies the string's bytes, so embedded zeros count as long as the string was built with an
// explicit length.
TBytes Bytes(const std::string& s) { return {s.begin(), s.end()}; }

TEST(Iptc, EmptyListIsTheBare26ByteBlock) {
  TIptcList list;
  const TBytes block = SaveIptcToBuffer(list);
  EXPECT_EQ(block, Bytes(std::string("Photoshop 3.0\0" "8BIM\x04\x04\0\0" "\0\0\0\0", 26)));
}

TEST(Iptc, ItemsRoundTripWithBothLengthForms) {
  TIptcList list;
  // 0x7FFF is the largest size that still gets the 5-byte record header; 0x8000 and 40000 need the
  // 9-byte extended one.
  const std::size_t sizes[] = {0, 1, 0x7FFF, 0x8000, 40000};
  for (std::size_t i = 0; i < std::size(sizes); ++i) {
    TBytes data(sizes[i]);
    for (std::size_t k = 0; k < data.size(); ++k) data[k] = std::uint8_t(k * 7 + i);
    list.AddIptcItem(2, int(10 + i), data.size(), data.data());
  }
  list.AddIptcItem(2, 0, 2, reinterpret_cast<const std::uint8_t*>("\0\4"));  // the version is never written
  const TBytes block = SaveIptcToBuffer(list);
  // Tag, record, dataset and a 2-byte length make 5 bytes, and the extended form adds 4 length
  // bytes. That gives 5 + 6 + 32772 + 32777 + 40009 = 105569, which is odd, so one pad byte is
  // expected and the block is 105596 bytes.
  const std::size_t records = (0 + 5) + (1 + 5) + (0x7FFF + 5) + (0x8000 + 9) + (40000 + 9);
  EXPECT_EQ(block.size(), 26 + records + (records % 2));
  // The last four header bytes hold the record byte count big-endian, without the pad byte.
  EXPECT_EQ(block[22] << 24 | block[23] << 16 | block[24] << 8 | block[25], int(records));

  TIptcList back;
  back.UserChanged = true;
  LoadIptcFromBuffer(back, block.data(), block.size());
  // Loading resets UserChanged, so a freshly loaded list counts as unedited.
  EXPECT_FALSE(back.UserChanged);
  // Five items come back because the dataset-0 item added last is not saved, so index i still
  // lines up with the original list.
  ASSERT_EQ(back.Count(), int(std::size(sizes)));
  for (int i = 0; i < back.Count(); ++i) {
    EXPECT_EQ(back[i].Record, 2);
    EXPECT_EQ(back[i].Dataset, list[i].Dataset);
    EXPECT_TRUE(back[i].Data == list[i].Data) << i;
  }
}

// A record block of 28 bytes puts the byte 0x1C into the count field, ahead of the
// first record.
TEST(Iptc, CountFieldHoldingTheTagByteIsNotTakenForARecord) {
  TIptcList list;
  const TBytes caption = Bytes("twenty-three bytes long");
  ASSERT_EQ(caption.size(), 23u);
  list.AddIptcItem(2, 120, caption.size(), caption.data());
  const TBytes block = SaveIptcToBuffer(list);
  // 23 data bytes plus the 5-byte header give 28 bytes of records, an even count, so there is no
  // pad and the count's low byte equals the tag byte.
  ASSERT_EQ(block[25], 0x1C);
  TIptcList back;
  LoadIptcFromBuffer(back, block.data(), block.size());
  ASSERT_EQ(back.Count(), 1);
  EXPECT_EQ(back[0].Dataset, 120);
  EXPECT_EQ(back[0].Data, caption);
}

TEST(Iptc, OtherResourcesBeforeTheIptcOneAreSkipped) {
  // A resolution-info resource (0x03ED, odd-length name) ahead of the IPTC one.
  TBytes block = Bytes(std::string("Photoshop 3.0\0" "8BIM\x03\xED\x03" "abc" "\0\0\0\x03" "\x1C\x1C\x1C\0", 32));
  // The IPTC resource has an empty, padded name, then one 7-byte record of dataset 5 holding "hi",
  // then a pad byte.
  const TBytes iptc = Bytes(std::string("8BIM\x04\x04\0\0\0\0\0\x07" "\x1C\x02\x05\0\x02hi\0", 20));
  block.insert(block.end(), iptc.begin(), iptc.end());
  TIptcList list;
  LoadIptcFromBuffer(list, block.data(), block.size());
  ASSERT_EQ(list.Count(), 1);
  EXPECT_EQ(list[0].Dataset, 5);
  EXPECT_EQ(list[0].Data, Bytes("hi"));
}

TEST(Iptc, DamagedRecordsEndTheDecodeKeepingWhatCameBefore) {
  // Each case is a bare run of records together with how many items must load before decoding
  // stops.
  struct Case {
    const char* name;
    std::string records;
    int want;
  };
  // In the second case the extended length announces 0xFFFFFFFF bytes, so adding it to the
  // position must not wrap round. A zero-length record ending exactly at the buffer's end still
  // counts. A header with fewer bytes than it needs ends the decode.
  const Case cases[] = {
      {"length past the end", std::string("\x1C\x02\x05\0\x01" "a" "\x1C\x02\x06\0\x09" "bc", 13), 1},
      {"4-byte length near 2^32", std::string("\x1C\x02\x05\0\x01" "a" "\x1C\x02\x06\x80\x04\xFF\xFF\xFF\xFF" "z", 16), 1},
      {"header cut short", std::string("\x1C\x02\x05\0\x01" "a" "\x1C\x02", 8), 1},
      {"extended header cut short", std::string("\x1C\x02\x05\x80\x04\0", 6), 0},
      {"empty data at the very end", std::string("\x1C\x02\x05\0\x01" "a" "\x1C\x02\x07\0\0", 11), 2},
      {"no tag at all", "plain text", 0},
  };
  for (const Case& c : cases) {
    const TBytes data = Bytes(c.records);
    TIptcList list;
    LoadIptcFromBuffer(list, data.data(), data.size());
    EXPECT_EQ(list.Count(), c.want) << c.name;
  }
}

TEST(Iptc, ReadsWhatExiftoolWrites) {
  PICTAVO_REQUIRE_TOOL("exiftool");
  test::TempDir dir;
  test::TJpegHarness h;
  h.Bitmap = test::PatternBitmap(16, 16);
  // With UserChanged off the save writes no APP13 of its own, so exiftool's block is the only one
  // in the file.
  h.IO.Params.IptcInfo.UserChanged = false;
  h.IO.SaveToFile(dir.File("a.jpg"));
  ASSERT_EQ(test::Run("exiftool -q -overwrite_original -IPTC:Keywords=harbour -IPTC:Keywords=dawn "
                      "-IPTC:Caption-Abstract='Boats at rest' " + test::ShellQuote(dir.File("a.jpg"))),
            0);
  test::TJpegHarness back;
  back.IO.LoadFromFile(dir.File("a.jpg"));
  ASSERT_FALSE(back.IO.Aborted) << back.IO.AbortReason;
  std::vector<std::string> keywords;
  std::string caption;
  const TIptcList& list = back.IO.Params.IptcInfo;
  for (int i = 0; i < list.Count(); ++i) {
    const std::string text(list[i].Data.begin(), list[i].Data.end());
    // Keywords are read from dataset 25 of record 2 and the caption from dataset 120; the repeated
    // keywords must come back in the order written.
    if (list[i].Record == 2 && list[i].Dataset == 25) keywords.push_back(text);
    if (list[i].Record == 2 && list[i].Dataset == 120) caption = text;
  }
  EXPECT_EQ(keywords, (std::vector<std::string>{"harbour", "dawn"}));
  EXPECT_EQ(caption, "Boats at rest");
}

}  // namespace
}  // namespace pictavo
