/*
 * Tests how the JPEG loader keeps extra marker segments and how the writer puts them back, how
 * IPTC data in APP13 is replaced once edited, and how framed streams and the progressive flag
 * behave. Fixtures come from Encoded, and test::InsertSegment adds segments to them.
 * test::MarkerSegments splits output back into code and payload pairs for comparison. JpegMarkers
 * holds the kept segments and IptcInfo the parsed IPTC items, whose UserChanged flag decides
 * whether the first APP13 is rewritten.
 */
#include <gtest/gtest.h>

#include "formats/jpeg.h"
#include "jpeg_test_support.h"
#include "support/test_support.h"

namespace pictavo {
namespace {

using test::MarkerSegments;
using test::TempDir;
using test::TJpegHarness;
using test::TMarkerSegment;

std::vector<std::uint8_t> Text(const std::string& s) { return {s.begin(), s.end()}; }

std::vector<std::uint8_t> Encoded(const TBitmap& picture, bool progressive = false) {
  TJpegHarness h;
  h.Bitmap = picture;
  h.IO.Params.JpegProgressive = progressive;
  h.IO.Params.IptcInfo.UserChanged = false;  // no APP13 in the fixture
  TMemoryStream s;
  h.IO.SaveToStreamOfType(s, ftJpeg);
  return s.Data();
}

// The payload SaveIptcToBuffer writes for an empty list: the 26-byte header with a zero record
// count.
const std::vector<std::uint8_t> kEmptyIptcBlock = {'P', 'h', 'o', 't', 'o', 's', 'h', 'o', 'p', ' ', '3', '.', '0', 0,
                                                   '8', 'B', 'I', 'M', 4, 4, 0, 0, 0, 0, 0, 0};

TEST(JpegMarkers, LoadThenSaveKeepsEveryMarkerButTheFirstApp0) {
  TempDir dir;
  std::vector<std::uint8_t> file = Encoded(test::PatternBitmap(24, 16));
  // Inserted after the encoder's JFIF header, last one first.
  const std::size_t afterJfif = 2 + 18;
  // 60000 bytes is close to the 65533-byte payload limit of one segment.
  std::vector<std::uint8_t> big(60000);
  for (std::size_t i = 0; i < big.size(); ++i) big[i] = std::uint8_t(i * 13);
  // Starts with "JFXX", not "JFIF", so it is not the encoder's header and must be kept.
  file = test::InsertSegment(file, 0xE0, Text(std::string("JFXX\0second APP0 is kept", 25)), afterJfif);
  file = test::InsertSegment(file, 0xFE, Text("a comment"), afterJfif);
  file = test::InsertSegment(file, 0xE2, big, afterJfif);
  // The Exif signature on a body that is no TIFF; the segment is kept even though it holds no
  // usable EXIF.
  file = test::InsertSegment(file, 0xE1, Text(std::string("Exif\0\0", 6) + "not really a TIFF"), afterJfif);
  test::WriteFileBytes(dir.File("in.jpg"), file);

  TJpegHarness h;
  h.IO.LoadFromFile(dir.File("in.jpg"));
  ASSERT_FALSE(h.IO.Aborted) << h.IO.AbortReason;
  const TMarkerList& kept = h.IO.Params.JpegMarkers;
  // In file order the four kept segments are APP1, the 60000-byte APP2, the comment and the second
  // APP0; the encoder's JFIF header is the one dropped.
  ASSERT_EQ(kept.MarkerCount(), 4);
  EXPECT_EQ(kept.MarkerCode(0), 0xE1);
  EXPECT_EQ(kept.MarkerLength(1), 60000);
  EXPECT_EQ(h.IO.Params.IptcInfo.Count(), 0);
  // The input had no APP13, so the IPTC list loads empty but flagged as changed, which makes the
  // save write an empty block.
  EXPECT_TRUE(h.IO.Params.IptcInfo.UserChanged);

  h.IO.SaveToFile(dir.File("out.jpg"));
  ASSERT_FALSE(h.IO.Aborted) << h.IO.AbortReason;
  const std::vector<TMarkerSegment> in = MarkerSegments(file);
  const std::vector<TMarkerSegment> out = MarkerSegments(test::ReadFileBytes(dir.File("out.jpg")));
  // out: the new JFIF header, the kept markers in order, the empty APP13, then tables.
  ASSERT_GE(out.size(), 6u);
  EXPECT_EQ(out[0].Code, 0xE0);
  for (std::size_t i = 1; i <= 4; ++i) {
    // in[0] is the original JFIF header, so in[1] to in[4] are the kept segments.
    EXPECT_EQ(out[i].Code, in[i].Code) << i;
    EXPECT_TRUE(out[i].Payload == in[i].Payload) << i;
  }
  EXPECT_EQ(out[5].Code, 0xED);
  EXPECT_TRUE(out[5].Payload == kEmptyIptcBlock);
  int app0 = 0;
  // Matches 'J' at 0 and 'F' at 3, which JFIF has and JFXX does not, so the kept second APP0 is
  // not counted.
  for (const TMarkerSegment& m : out) app0 += m.Code == 0xE0 && m.Payload.size() >= 5 && m.Payload[0] == 'J' && m.Payload[3] == 'F';
  EXPECT_EQ(app0, 1) << "one JFIF header";
}

TEST(JpegMarkers, ChangedIptcReplacesTheFirstApp13) {
  std::vector<std::uint8_t> file = Encoded(test::PatternBitmap(8, 8));
  // The empty IPTC block, inserted last, is expected to be the first APP13 and the text block the
  // second.
  file = test::InsertSegment(file, 0xED, Text("second block stays"));
  file = test::InsertSegment(file, 0xED, kEmptyIptcBlock);
  TMemoryStream in(file);
  TJpegHarness h;
  h.IO.LoadFromStreamOfType(in, ftJpeg);
  ASSERT_FALSE(h.IO.Aborted);
  // A parsed APP13 leaves UserChanged off; adding an item below is what makes the save rewrite the
  // block.
  EXPECT_FALSE(h.IO.Params.IptcInfo.UserChanged);

  // Unchanged: written back as it was.
  TMemoryStream same;
  h.IO.SaveToStreamOfType(same, ftJpeg);
  EXPECT_EQ(MarkerSegments(same.Data())[1].Payload, kEmptyIptcBlock);

  const std::vector<std::uint8_t> caption = Text("Harbour at dawn!");  // odd total: padded
  h.IO.Params.IptcInfo.AddIptcItem(2, 120, caption.size(), caption.data());
  TMemoryStream changed;
  h.IO.SaveToStreamOfType(changed, ftJpeg);
  const std::vector<TMarkerSegment> out = MarkerSegments(changed.Data());
  ASSERT_EQ(out[1].Code, 0xED);
  // 26 header bytes, a 5-byte record header and 16 caption bytes make 47, so one pad byte brings
  // it to 48.
  EXPECT_EQ(out[1].Payload.size(), 26u + 5 + caption.size() + 1);
  // Only the first APP13 is replaced; the second one passes through unchanged.
  EXPECT_EQ(out[2].Payload, Text("second block stays"));

  changed.Seek(0);
  TJpegHarness back;
  back.IO.LoadFromStreamOfType(changed, ftJpeg);
  ASSERT_EQ(back.IO.Params.IptcInfo.Count(), 1);
  EXPECT_EQ(back.IO.Params.IptcInfo[0].Data, caption);
}

TEST(JpegMarkers, LargeIptcItemUsesTheExtendedLengthAndOversizeBlocksFailTheSave) {
  TempDir dir;
  TJpegHarness h;
  h.Bitmap = test::PatternBitmap(8, 8);
  std::vector<std::uint8_t> data(40000);
  for (std::size_t i = 0; i < data.size(); ++i) data[i] = std::uint8_t(i % 251);
  h.IO.Params.IptcInfo.AddIptcItem(2, 202, data.size(), data.data());
  h.IO.SaveToFile(dir.File("a.jpg"));
  ASSERT_FALSE(h.IO.Aborted) << h.IO.AbortReason;
  const std::vector<TMarkerSegment> out = MarkerSegments(test::ReadFileBytes(dir.File("a.jpg")));
  ASSERT_EQ(out[1].Code, 0xED);
  // Bytes 26 to 28 hold the tag, record and dataset. 0x80 0x04 in the length field marks the
  // extended form, with a 4-byte length next.
  EXPECT_EQ(out[1].Payload[29], 0x80);
  EXPECT_EQ(out[1].Payload[30], 0x04);

  TJpegHarness back;
  back.IO.LoadFromFile(dir.File("a.jpg"));
  ASSERT_EQ(back.IO.Params.IptcInfo.Count(), 1);
  EXPECT_EQ(back.IO.Params.IptcInfo[0].Record, 2);
  EXPECT_EQ(back.IO.Params.IptcInfo[0].Dataset, 202);
  EXPECT_TRUE(back.IO.Params.IptcInfo[0].Data == data);

  // Two such items no longer fit one marker: the save fails and the old file stays.
  h.IO.Params.IptcInfo.AddIptcItem(2, 202, data.size(), data.data());
  // 2 x (40000 + 9) + 26 = 80044 bytes, more than one segment's 65533-byte payload.
  h.IO.SaveToFile(dir.File("a.jpg"));
  EXPECT_TRUE(h.IO.Aborted);
  EXPECT_NE(h.IO.AbortReason.find("IPTC"), std::string::npos);
  // The failed save must not have replaced the file written earlier, which still holds one item.
  back.IO.LoadFromFile(dir.File("a.jpg"));
  EXPECT_EQ(back.IO.Params.IptcInfo.Count(), 1);
}

TEST(JpegStreams, TwoFramedJpegsInOneStreamLoadInTurn) {
  TMemoryStream s;
  for (std::int32_t width : {24, 40}) {
    TJpegHarness h;
    h.Bitmap = test::PatternBitmap(width, 10);
    // StreamHeaders puts a frame header starting with "JFIF" and a zero before each JPEG, so two
    // pictures can share one stream.
    h.IO.StreamHeaders = true;
    h.IO.SaveToStreamOfType(s, ftJpeg);
    ASSERT_FALSE(h.IO.Aborted);
  }
  ASSERT_EQ(std::string(s.Data().begin(), s.Data().begin() + 5), std::string("JFIF\0", 5));
  s.Seek(0);
  TJpegHarness h;  // StreamHeaders off: the load recognises the header anyway
  for (std::int32_t width : {24, 40}) {
    h.IO.LoadFromStream(s);
    ASSERT_FALSE(h.IO.Aborted) << h.IO.AbortReason;
    EXPECT_EQ(h.Bitmap.Width(), width);
  }
  // Ending exactly at the stream's end shows that each load consumed its own frame and no more.
  EXPECT_EQ(s.Position(), s.Size());
}

TEST(JpegStreams, FileSavesAreNeverFramed) {
  TempDir dir;
  TJpegHarness h;
  h.Bitmap = test::PatternBitmap(8, 8);
  h.IO.StreamHeaders = true;
  h.IO.SaveToFile(dir.File("a.jpg"));
  const std::vector<std::uint8_t> bytes = test::ReadFileBytes(dir.File("a.jpg"));
  ASSERT_GE(bytes.size(), 2u);
  // Even with StreamHeaders on, a file save begins with the start-of-image marker.
  EXPECT_EQ(bytes[0], 0xFF);
  EXPECT_EQ(bytes[1], 0xD8);
}

TEST(JpegStreams, ProgressiveFlagIsReadAndObeyed) {
  TMemoryStream s(Encoded(test::PatternBitmap(32, 32), true));
  TJpegHarness h;
  h.IO.LoadFromStreamOfType(s, ftJpeg);
  ASSERT_FALSE(h.IO.Aborted);
  EXPECT_TRUE(h.IO.Params.JpegProgressive);
  TMemoryStream again;
  h.IO.SaveToStreamOfType(again, ftJpeg);
  again.Seek(0);
  TJpegHarness back;
  // ReadParamsFromStream reads only the header, yet it must report both the file type and the
  // progressive flag.
  back.IO.ReadParamsFromStream(again);
  EXPECT_EQ(back.IO.Params.FileType, ftJpeg);
  EXPECT_TRUE(back.IO.Params.JpegProgressive);

  TMemoryStream baseline(Encoded(test::PatternBitmap(32, 32), false));
  // Reusing back shows that a header read also clears a flag left set by the previous read.
  back.IO.ReadParamsFromStream(baseline);
  EXPECT_FALSE(back.IO.Params.JpegProgressive);
}

}  // namespace
}  // namespace pictavo
