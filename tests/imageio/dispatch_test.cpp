/*
 * Exercises format detection, the format registry and TImageIO's load and save dispatch. Detection
 * tests feed byte patterns through a memory stream and check both the detected type and that the
 * stream position comes back unchanged. Dispatch tests swap a fake reader and writer into the PCX
 * codec slot in SetUp and put the saved codec back in TearDown, so the real codecs set up by
 * InstallFormatCodecs are seen again by later tests. Metafile tests install a fake renderer whose
 * reported size comes from two globals, and clear the renderer when done.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "formats/install.h"
#include "imageio/codec_table.h"
#include "imageio/detect.h"
#include "imageio/format_registry.h"
#include "imageio/image_io.h"
#include "support/test_support.h"

namespace pictavo {
namespace {

using test::TempDir;

// Takes ints so test tables can mix character literals and byte values; each value is narrowed to
// its low 8 bits.
std::vector<std::uint8_t> Bytes(std::initializer_list<int> b) {
  std::vector<std::uint8_t> v;
  for (int x : b) v.push_back(std::uint8_t(x));
  return v;
}

// Starts detection at `at`, and the EXPECT requires DetectStreamFormat to leave the stream at that
// same position, so detection may only peek at the bytes.
std::int32_t Detect(std::vector<std::uint8_t> data, std::int64_t at = 0) {
  TMemoryStream s(std::move(data));
  s.Seek(at);
  const std::int32_t r = DetectStreamFormat(s);
  EXPECT_EQ(s.Position(), at);
  return r;
}

// Grows `head` to at least `size` bytes with spaces; a head that is already longer is kept whole,
// not cut.
std::vector<std::uint8_t> Padded(std::vector<std::uint8_t> head, std::size_t size) {
  head.resize(std::max(head.size(), size), 0x20);
  return head;
}

class DetectionTest : public ::testing::Test {
 protected:
  void SetUp() override { InstallFormatCodecs(); }
};

TEST_F(DetectionTest, JpegStartWithinFirstHundredBytes) {
  std::vector<std::uint8_t> data(50, 0x11);
  for (int b : {0xFF, 0xD8, 0xFF, 0xE0}) data.push_back(std::uint8_t(b));
  data.resize(300, 0);
  EXPECT_EQ(Detect(data), ftJpeg);
  // With the marker at offset 100 nothing is found, while offset 50 above was, so the search
  // window ends somewhere between the two.
  std::vector<std::uint8_t> late(100, 0x11);
  for (int b : {0xFF, 0xD8, 0xFF, 0xE0}) late.push_back(std::uint8_t(b));
  late.resize(300, 0);
  EXPECT_EQ(Detect(late), ftNone);
  // Counted from the stream's position, not its start.
  std::vector<std::uint8_t> shifted(10 + late.size(), 0x11);
  // The marker lands at 110, which is 50 bytes past the start position 60, the same distance as in
  // the first case.
  std::copy(late.begin(), late.end(), shifted.begin() + 10);
  EXPECT_EQ(Detect(shifted, 60), ftJpeg);
}

TEST_F(DetectionTest, SignaturesAndTheirSizeLimits) {
  // Each case pads `head` to `size` bytes and expects `want`. The BM pair at sizes 14 and 15 and
  // the 0x0A pair at 128 and 129 show where each signature's minimum stream length falls. The 0x0A
  // 6 case shows that the second byte is checked as well.
  struct Case {
    std::vector<std::uint8_t> head;
    std::size_t size;
    std::int32_t want;
  } cases[] = {
      {Bytes({'B', 'M'}), 14, ftNone},
      {Bytes({'B', 'M'}), 15, ftBmp},
      {Bytes({'G', 'I', 'F', '8', '9', 'a'}), 14, ftGif},
      {Bytes({'G', 'I', 'F'}), 13, ftNone},
      {Bytes({'J', 'F', 'I', 'F', 0}), 13, ftJpeg},
      {Bytes({'P', 'C', 'X', '2', 0}), 13, ftPcx},
      {Bytes({'P', 'C', 'X', 0}), 5, ftPcx},
      {Bytes({0x0A, 5}), 129, ftPcx},
      {Bytes({0x0A, 6}), 129, ftNone},
      {Bytes({0x0A, 5}), 128, ftNone},
      {Bytes({'T', 'I', 'F', 'F', 0}), 13, ftTiff},
      {Bytes({'I', 'I', 42, 0}), 9, ftTiff},
      {Bytes({'M', 'M', 0, 42}), 9, ftTiff},
      {Bytes({0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A}), 9, ftPng},
      {Bytes({'P', '6', '\n', '3', ' ', '2', '\n', '2', '5', '5', '\n'}), 29, ftPxm},
      {Bytes({'P', '4', ' ', '#', 'c', '\n', '8', ' ', '1', '\n'}), 11, ftPxm},
      {Bytes({'P', '7', ' ', '3', ' ', '2', '\n'}), 20, ftNone},
  };
  for (const Case& c : cases) {
    std::vector<std::uint8_t> data = c.head;
    // Heads beginning with 'P' (the PNM and PCX text signatures) are padded with spaces, all
    // others with zeros.
    data.resize(c.size, c.head[0] == 'P' ? ' ' : 0);
    EXPECT_EQ(Detect(data), c.want) << "case starting " << int(c.head[0]) << " size " << c.size;
  }
}

TEST_F(DetectionTest, BitmapContainingJpegMarkerIsJpeg) {
  std::vector<std::uint8_t> data = Padded(Bytes({'B', 'M'}), 200);
  // A JPEG start marker at offset 40 wins over the BM signature at the very start.
  data[40] = 0xFF;
  data[41] = 0xD8;
  data[42] = 0xFF;
  EXPECT_EQ(Detect(data), ftJpeg);
}

TEST_F(DetectionTest, TargaHeader) {
  // An 18-byte header followed by four 3-byte pixels, describing a 2x2 image at 24 bits. Only the
  // depth changes for the second check, and 7 bits is rejected.
  std::vector<std::uint8_t> tga(18 + 4 * 3, 0);
  tga[2] = 2;    // uncompressed true colour
  tga[12] = 2;   // width 2
  tga[14] = 2;   // height 2
  tga[16] = 24;  // bits
  EXPECT_EQ(Detect(tga), ftTga);
  tga[16] = 7;
  EXPECT_EQ(Detect(tga), ftNone);
}

TEST_F(DetectionTest, FileDetectionChecksTheExtension) {
  TempDir dir;
  std::vector<std::uint8_t> png = Bytes({0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A});
  png.resize(64, 0);
  test::WriteFileBytes(dir.File("x.jpg"), png);
  test::WriteFileBytes(dir.File("x.png"), png);
  // With the extension check on, PNG content named .jpg gives ftNone. With the check off, the
  // content alone gives ftPng. A missing file yields ftNone rather than throwing.
  EXPECT_EQ(DetectFileFormat(dir.File("x.jpg"), true), ftNone);
  EXPECT_EQ(DetectFileFormat(dir.File("x.jpg"), false), ftPng);
  EXPECT_EQ(DetectFileFormat(dir.File("x.png"), true), ftPng);
  EXPECT_EQ(DetectFileFormat(dir.File("missing.png"), true), ftNone);
}

TEST(FormatRegistry, QueriesFollowTheTable) {
  ASSERT_EQ(FormatRegistry().size(), 12u);
  // Extension index 1 of JPEG exists and index 3 gives an empty string. Lookup by extension
  // ignores case ("Tif"). LowerExtension looks only at the last path component, so the dot in the
  // directory "a.b" is never taken for an extension.
  EXPECT_EQ(ExtensionOf(ftJpeg, 1), "JPEG");
  EXPECT_EQ(ExtensionOf(ftJpeg, 3), "");
  EXPECT_EQ(ExtensionCount(ftTga), 6);
  EXPECT_EQ(EntryByExtension("pix")->FileType, ftTga);
  EXPECT_EQ(EntryByExtension("Tif")->FileType, ftTiff);
  EXPECT_EQ(EntryByExtension("win"), nullptr);
  EXPECT_EQ(LowerExtension("/a.b/photo.JPG"), ".jpg");
  EXPECT_EQ(LowerExtension("/a.b/photo"), "");
}

TEST(FormatDescription, NamesFormatAndVariant) {
  TImageParams p;
  p.FileType = ftJpeg;
  p.JpegColorSpace = jcYCbCr;
  // The description is the format's name followed by its variant, and ftNone gives an empty
  // string.
  EXPECT_EQ(TImageIO::FormatDescription(p), "JPEG Bitmap (JPG) YCbCr");
  p.FileType = ftTiff;
  p.TiffCompression = tcPackBits;
  EXPECT_EQ(TImageIO::FormatDescription(p), "TIFF Bitmap (TIF) PackBits RLE");
  p.FileType = ftTga;
  p.TgaCompressed = false;
  EXPECT_EQ(TImageIO::FormatDescription(p), "Targa Bitmap (TGA) Uncompressed");
  p.FileType = ftNone;
  EXPECT_EQ(TImageIO::FormatDescription(p), "");
}

// A codec slot for these tests: reads a 2x1 image, writes "OK" or fails half-way.
bool gWriterFails = false;
// With ParamsOnly set it returns without touching the bitmap or params. Otherwise it fills a 2x1
// image and sets both DPI values to 123, which the load test expects to reach the view.
void FakeRead(TStream&, TBitmap& bmp, TImageParams& p, TIOProgress&, const TReadContext& ctx) {
  if (ctx.ParamsOnly) return;
  bmp.SetSize(2, 1);
  bmp.Fill(RgbColor(10, 20, 30));
  p.DpiX = p.DpiY = 123;
}
// Writes four bytes before it may fail, so a failed save has already produced partial output.
// FailedSaveKeepsThePreviousFile checks that this output never replaces the target file.
void FakeWrite(TStream& s, const TBitmap&, TImageParams&, TIOProgress& progress, const TWriteContext&) {
  s.WriteExact("PART", 4);
  if (gWriterFails) progress.Fail("simulated failure");
}

class DispatchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Keeps the real PCX codec so TearDown can reinstall it. The codec slots live outside this
    // fixture, so a fake left installed would reach later tests.
    saved_ = FormatCodec(ftPcx);
    InstallFormatCodec(ftPcx, {FakeRead, FakeWrite, nullptr});
    io_.SetAttachedView(&view_);
  }
  void TearDown() override {
    InstallFormatCodec(ftPcx, saved_);
    // Reset here as well, so an assertion that ends a test early cannot leave the writer failing
    // for the next test.
    gWriterFails = false;
  }
  TFormatCodec saved_;
  TempDir dir_;
  THeadlessView view_;
  TImageIO io_;
};

TEST_F(DispatchTest, LoadByUpperCaseExtensionRunsTheReader) {
  test::WriteFileBytes(dir_.File("a.PCX"), {1, 2, 3});
  io_.LoadFromFile(dir_.File("a.PCX"));
  EXPECT_FALSE(io_.Aborted);
  EXPECT_EQ(view_.Image().Width(), 2);
  // The upper-case .PCX extension still selects the PCX slot, and the stored name is the path
  // exactly as given.
  EXPECT_EQ(io_.Params.FileType, ftPcx);
  EXPECT_EQ(io_.Params.FileName, dir_.File("a.PCX"));
  std::int32_t dx, dy;
  view_.Resolution(dx, dy);
  EXPECT_EQ(dx, 123);
  // The mask of a format without transparency becomes fully opaque at the new size.
  EXPECT_EQ(view_.AlphaMask().Width(), 2);
  EXPECT_TRUE(view_.AlphaMask().FullyOpaque());
  // One successful load counts as exactly one change to the view.
  EXPECT_EQ(view_.ChangeCount, 1);
}

TEST_F(DispatchTest, PixFailsAndClearsTheName) {
  io_.Params.FileName = "before";
  io_.Params.FileType = ftBmp;
  test::WriteFileBytes(dir_.File("image.pix"), {1, 2, 3});
  io_.LoadFromFile(dir_.File("image.pix"));
  // The registry maps .pix to Targa, and three bytes are no Targa image. The load aborts and
  // clears the name and type set beforehand instead of keeping them.
  EXPECT_TRUE(io_.Aborted);
  EXPECT_EQ(io_.Params.FileName, "");
  EXPECT_EQ(io_.Params.FileType, ftNone);
}

TEST_F(DispatchTest, SavingToAnExtensionWithoutWriterCreatesNoFile) {
  view_.Image().SetSize(4, 4);
  // Icons, cursors, WMF, .pix and a name without an extension have no writer, so the save aborts
  // before any file appears.
  for (const char* name : {"image.ico", "image.cur", "image.wmf", "image.pix", "image"}) {
    io_.SaveToFile(dir_.File(name));
    EXPECT_TRUE(io_.Aborted) << name;
    EXPECT_FALSE(std::filesystem::exists(dir_.File(name))) << name;
  }
}

TEST_F(DispatchTest, FailedSaveKeepsThePreviousFile) {
  view_.Image().SetSize(4, 4);
  const std::string target = dir_.File("keep.pcx");
  test::WriteFileBytes(target, {'O', 'L', 'D'});
  gWriterFails = true;
  // The writer fails after writing, yet the old bytes stay in the target, and afterwards the
  // directory holds only that one entry.
  io_.SaveToFile(target);
  EXPECT_TRUE(io_.Aborted);
  EXPECT_EQ(io_.AbortReason, "simulated failure");
  EXPECT_EQ(test::ReadFileBytes(target), Bytes({'O', 'L', 'D'}));
  // No temporary file is left behind.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_.Path()), {}), 1);
  // The fixture resets the flag only in TearDown, so it is cleared here to test the successful
  // path within the same case.
  gWriterFails = false;
  io_.SaveToFile(target);
  EXPECT_FALSE(io_.Aborted);
  EXPECT_EQ(test::ReadFileBytes(target), Bytes({'P', 'A', 'R', 'T'}));
}

TEST_F(DispatchTest, MissingFileThrowsWithItsName) {
  EXPECT_THROW(
      {
        try {
          io_.LoadFromFile(dir_.File("nope.pcx"));
        } catch (const EStreamError& e) {
          // The message must contain the file name. The catch rethrows so that EXPECT_THROW still
          // sees an EStreamError.
          EXPECT_NE(std::string(e.what()).find("nope.pcx"), std::string::npos);
          throw;
        }
      },
      EStreamError);
}

TEST_F(DispatchTest, PcxStreamBlockHeaderRoundTrip) {
  view_.Image().SetSize(4, 4);
  // With stream headers on, the saved stream is 16 bytes: a 12-byte block header starting with
  // "PCX2" followed by the fake writer's four bytes.
  io_.StreamHeaders = true;
  TMemoryStream s;
  io_.SaveToStreamOfType(s, ftPcx);
  ASSERT_FALSE(io_.Aborted);
  ASSERT_EQ(s.Size(), 16);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(s.Data().data()), 4), "PCX2");
  EXPECT_EQ(s.Data()[8], 4);
  s.Seek(0);
  io_.LoadFromStreamOfType(s, ftPcx);
  EXPECT_FALSE(io_.Aborted);
  // A block whose header lacks the PCX signature is refused when it is read back.
  TMemoryStream bad(Bytes({'X', 'Y', 'Z', 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}));
  io_.LoadFromStreamOfType(bad, ftPcx);
  EXPECT_TRUE(io_.Aborted);
}

TEST_F(DispatchTest, MissingCodecSetsAbortedWithAReason) {
  const TFormatCodec savedTga = FormatCodec(ftTga);
  // An empty codec in the Targa slot makes the load abort with a reason that names the format, not
  // throw.
  InstallFormatCodec(ftTga, {});
  test::WriteFileBytes(dir_.File("a.tga"), {1, 2, 3});
  io_.LoadFromFile(dir_.File("a.tga"));
  EXPECT_TRUE(io_.Aborted);
  EXPECT_NE(io_.AbortReason.find("Targa"), std::string::npos);
  InstallFormatCodec(ftTga, savedTga);
}

// Metafile sizing with a renderer that reports a fixed size and paints nothing.
std::int32_t gMetaW, gMetaH;
// Reports the globals as the natural size and always succeeds, so any abort in these tests comes
// from the size checks.
bool FakeMeasure(const std::string&, std::int32_t& w, std::int32_t& h, bool& enhanced) {
  w = gMetaW;
  h = gMetaH;
  enhanced = true;
  return true;
}
void FakeDraw(const std::string&, TBitmap&, std::int32_t, std::int32_t) {}

TEST_F(DispatchTest, MetafileSizes) {
  SetMetafileRenderer({FakeMeasure, FakeDraw});
  test::WriteFileBytes(dir_.File("m.emf"), {0});
  struct Case {
    std::int32_t natW, natH, reqW, reqH, wantW, wantH;
  } cases[] = {
      {4000, 3000, -1, -1, 2799, 2099},
      {100, 100, -1, -1, 99, 99},
      {100, 50, 300, -1, 299, 149},
      {100, 50, -1, 20, 39, 19},
      {1000, 5000, -1, -1, 559, 2799},
  };
  for (const Case& c : cases) {
    gMetaW = c.natW;
    gMetaH = c.natH;
    io_.LoadMetafile(dir_.File("m.emf"), c.reqW, c.reqH);
    EXPECT_FALSE(io_.Aborted);
    EXPECT_EQ(view_.Image().Width(), c.wantW) << c.natW << "x" << c.natH;
    EXPECT_EQ(view_.Image().Height(), c.wantH) << c.natW << "x" << c.natH;
    EXPECT_EQ(io_.Params.FileType, ftEmf);
  }
  // A zero natural width aborts the load. Once the renderer is cleared, even a plain file load of
  // the .emf aborts.
  gMetaW = 0;
  io_.LoadMetafile(dir_.File("m.emf"));
  EXPECT_TRUE(io_.Aborted);
  SetMetafileRenderer({});
  io_.LoadFromFile(dir_.File("m.emf"));
  EXPECT_TRUE(io_.Aborted);
}

// A picture whose box scales to less than two pixels a side would give a bitmap without a
// row or column: an invalid metafile, and the document keeps its image.
TEST_F(DispatchTest, MetafileWithoutAPixelAfterScalingIsInvalid) {
  SetMetafileRenderer({FakeMeasure, FakeDraw});
  test::WriteFileBytes(dir_.File("m.emf"), {0});
  // 2x1 needs no scaling but is left with a height of 1, and the other sizes shrink one side to
  // about a pixel or less once the longer side is capped.
  for (auto [w, h] : {std::pair{1, 5000}, {5000, 1}, {1, 1}, {2, 1}}) {
    gMetaW = w;
    gMetaH = h;
    // The 7x5 image is set before each attempt and must survive the thrown error.
    view_.Image().SetSize(7, 5);
    EXPECT_THROW(io_.LoadMetafile(dir_.File("m.emf")), EStreamError) << w << "x" << h;
    EXPECT_EQ(view_.Image().Width(), 7);
  }
  SetMetafileRenderer({});
}

}  // namespace
}  // namespace pictavo
