/*
 * Tests TImageParams: what Reset keeps, clears and takes from an owning TImageIO, the TGA date,
 * the copy of process-wide LZW hooks, and how AssignParams copies one record into another. Further
 * tests cover the JPEG marker and IPTC lists, the named field registry's text and JSON forms, and
 * how TIOProgress turns steps into percentages.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <ctime>

#include "imageio/image_io.h"
#include "imageio/param_fields.h"
#include "imageio/params.h"

namespace pictavo {
namespace {

TEST(ImageParams, ResetWithoutOwnerKeepsSizeAndResolution) {
  TImageParams p;
  p.Width = 640;
  p.Height = 480;
  p.DpiX = 300;
  p.JpegQuality = 90;
  p.ColorMap.resize(4);
  p.FileName = "x.jpg";
  // Reset brings back defaults (quality 50, no colour map, no file name, IPTC marked user-changed,
  // a 1-pixel-wide EXIF thumbnail) but, with no owner, leaves size and resolution as set.
  p.Reset();
  EXPECT_EQ(p.Width, 640);
  EXPECT_EQ(p.Height, 480);
  EXPECT_EQ(p.DpiX, 300);
  EXPECT_EQ(p.JpegQuality, 50);
  EXPECT_EQ(p.ColorMapCount(), 0);
  EXPECT_TRUE(p.FileName.empty());
  EXPECT_TRUE(p.IptcInfo.UserChanged);
  EXPECT_EQ(p.ExifThumbnail.Width(), 1);
}

TEST(ImageParams, ResetTakesOwnersBitmapAndViewResolution) {
  THeadlessView view;
  view.Image().SetSize(33, 17);
  view.SetResolution(150, 75);
  TImageIO io;
  // Attaching the view makes Reset take 33 x 17 from its image and 150 x 75 dpi from its
  // resolution.
  io.SetAttachedView(&view);
  io.Params.Reset();
  EXPECT_EQ(io.Params.Width, 33);
  EXPECT_EQ(io.Params.Height, 17);
  EXPECT_EQ(io.Params.DpiX, 150);
  EXPECT_EQ(io.Params.DpiY, 75);
}

TEST(ImageParams, TgaDateIsTodayAtMidnight) {
  TImageParams p;
  // Equal to its own floor means no fraction of a day, so the time is midnight.
  EXPECT_EQ(p.TgaDate, std::floor(p.TgaDate));
  // Unix seconds / 86400 give days; adding 25569 puts them on the day count TgaDate uses, and 1.5
  // days of tolerance covers the cut to midnight and time zones.
  const double nowDays = double(std::time(nullptr)) / 86400.0 + 25569.0;
  EXPECT_NEAR(p.TgaDate, nowDays, 1.5);
}

TEST(ImageParams, ResetCopiesProcessHooks) {
  // A lambda with no captures converts to a plain function pointer; the unary + below forces that
  // conversion for the comparison.
  auto encoder = [](TStream&, std::int32_t, std::int32_t, bool, const std::uint8_t*, int) {};
  ProcessLzwHooks().GifEncoder = encoder;
  TImageParams p;
  EXPECT_EQ(p.GifLzwCompressor, +encoder);
  // A new record copies the hook when constructed and Reset copies it again, so clearing it first
  // makes Reset leave nullptr; clearing also keeps the test's encoder from later tests.
  ProcessLzwHooks().GifEncoder = nullptr;
  p.Reset();
  EXPECT_EQ(p.GifLzwCompressor, nullptr);
}

TEST(ImageParams, AssignCopiesAllButOwnerAndWarnings) {
  TImageIO a, b;
  a.Params.JpegQuality = 77;
  a.Params.ColorMap = {{1, 2, 3}, {4, 5, 6}};
  a.Params.JpegMarkers.AddMarker(0xE1, reinterpret_cast<const std::uint8_t*>("abc"), 3);
  a.Params.PxmComments = {"hello"};
  a.Params.JpegWarningCount = 5;
  a.Params.ExifWhitePoint = {0.3, 0.4};
  b.Params.JpegWarningCount = 2;
  // b gets a's values, lists included, but stays its own owner and keeps its own warning count (2,
  // not 5); its IPTC list comes out marked user-changed.
  b.AssignParams(a);
  EXPECT_EQ(b.Params.OwnerIO, &b);
  EXPECT_EQ(b.Params.JpegQuality, 77);
  EXPECT_EQ(b.Params.ColorMapCount(), 2);
  EXPECT_EQ(b.Params.JpegMarkers.MarkerCount(), 1);
  EXPECT_EQ(b.Params.JpegMarkers.MarkerLength(0), 3);
  EXPECT_EQ(b.Params.PxmComments.at(0), "hello");
  EXPECT_EQ(b.Params.JpegWarningCount, 2);
  EXPECT_DOUBLE_EQ(b.Params.ExifWhitePoint[1], 0.4);
  EXPECT_TRUE(b.Params.IptcInfo.UserChanged);
}

TEST(MetadataLists, MarkerAndIptcOperations) {
  TMarkerList m;
  const std::uint8_t data[] = {1, 2, 3};
  m.AddMarker(0xED, data, 3);
  m.AddMarker(0xE1, data, 2);
  // Markers keep the order they were added in, so 0xE1 is at index 1; an absent code gives -1.
  EXPECT_EQ(m.IndexOfMarker(0xE1), 1);
  EXPECT_EQ(m.IndexOfMarker(0xFE), -1);
  m.SetMarker(0, 0xFE, 1, data);
  EXPECT_EQ(m.MarkerCode(0), 0xFE);
  EXPECT_EQ(m.MarkerLength(0), 1);
  std::vector<std::uint8_t> big(70000, 7);
  // A 70000-byte marker is cut to 65535 bytes.
  m.AddMarker(0xE2, big.data(), big.size());
  EXPECT_EQ(m.MarkerLength(2), 65535);

  TIptcList list;
  // Loading with SetDecoded leaves the list unmarked, while AssignIptc from another list marks it;
  // assigning from nullptr keeps the one entry already there.
  EXPECT_FALSE(list.UserChanged);
  list.SetDecoded({{2, 5, {'a'}}});
  EXPECT_FALSE(list.UserChanged);
  TIptcList other;
  other.AssignIptc(&list);
  EXPECT_TRUE(other.UserChanged);
  EXPECT_EQ(other.Count(), 1);
  other.AssignIptc(nullptr);
  EXPECT_EQ(other.Count(), 1);
}

TEST(ParamFields, JsonAndTextRoundTrip) {
  TImageParams p;
  struct Case {
    const char* field;
    const char* value;
    const char* json;
  } cases[] = {
      {"JpegQuality", "90", "90"},
      {"PngBackground", "#102030", "\"#102030\""},
      {"TgaCompressed", "false", "false"},
      {"TiffDocumentName", "a \"b\"", "\"a \\\"b\\\"\""},
      {"ExifWhitePoint", "0.5,0.25", "[0.5,0.25]"},
      {"TiffCompression", "8", "8"},
  };
  for (const Case& c : cases) {
    const TParamField* f = FindParamField(c.field);
    ASSERT_NE(f, nullptr) << c.field;
    // Parsed from text, then written as JSON: numbers and booleans bare, text quoted with inner
    // quotes escaped, the white point as an array of two numbers.
    EXPECT_EQ(f->FromText(p, c.value), "") << c.field;
    EXPECT_EQ(f->ToJson(p).dump(), c.json) << c.field;
  }
  EXPECT_EQ(p.PngBackground.Red, 0x10);
  EXPECT_EQ(p.PngBackground.Blue, 0x30);
  // Each is refused: a word for a number, 300 for TiffCompression, a colour name, a flag that is
  // neither true nor false, and one number where the white point needs two.
  for (auto [field, bad] : {std::pair{"JpegQuality", "ninety"}, {"TiffCompression", "300"},
                            {"PngBackground", "red"}, {"GifInterlaced", "maybe"}, {"ExifWhitePoint", "1"}}) {
    EXPECT_NE(FindParamField(field)->FromText(p, bad), "") << field << "=" << bad;
  }
  EXPECT_EQ(FindParamField("NoSuchField"), nullptr);
}

TEST(ParamFields, JsonDropsTextPaddingAndBinaryNoise) {
  TImageParams p;
  // The explicit length keeps the two trailing NUL bytes in the string; JSON drops them.
  p.ExifMake = std::string("CorpusCam\0\0", 11);
  p.TgaGamma = 2.2;
  p.ExifFNumber = 1.0 / 3.0;
  EXPECT_EQ(FindParamField("ExifMake")->ToJson(p).dump(), "\"CorpusCam\"");
  // 2.2 prints as 2.2, not as its long binary expansion, while 1/3 still comes back as the same
  // double.
  EXPECT_EQ(FindParamField("TgaGamma")->ToJson(p).dump(), "2.2");
  EXPECT_EQ(FindParamField("ExifFNumber")->ToJson(p).get<double>(), 1.0 / 3.0);
  // Legacy 8-bit texts are not UTF-8; they print, they do not stop the output.
  p.TgaAuthor = "Jos\xE9";
  // 0xE9 alone is not valid UTF-8, so it comes out as U+FFFD (bytes EF BF BD) and the output goes
  // on.
  EXPECT_NE(JsonText(ParamsToJson(p)).find("\"TgaAuthor\": \"Jos\xEF\xBF\xBD\""), std::string::npos);
}

TEST(Progress, TruncatesAndSkipsEmptyTotals) {
  std::vector<int> seen;
  bool aborted = false;
  TIOProgress p;
  p.Aborted = &aborted;
  p.Handler = [&](void*, int percent) { seen.push_back(percent); };
  p.Begin(3);
  p.Step();
  p.Step();
  p.Step();
  // Percent is steps * 100 / total, truncated: 1, 2 and 3 of 3 give 33, 66 and 100.
  EXPECT_EQ(seen, (std::vector<int>{33, 66, 100}));
  seen.clear();
  p.Begin(0);
  p.Step();
  // With a total of 0, Step reports nothing.
  EXPECT_TRUE(seen.empty());
}

}  // namespace
}  // namespace pictavo
