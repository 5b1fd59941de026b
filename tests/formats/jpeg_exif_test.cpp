/*
 * Tests EXIF reading. exiftool writes a full set of camera-style tags and a thumbnail into a file
 * made by our writer, and the values the loader puts into TImageParams must match what exiftool
 * reports in numeric form. A hand-built little-endian TIFF block tests ReadExifBlock's thumbnail
 * decoding directly. Other tests cover the resolution taken from EXIF when a file has no JFIF
 * header, and blocks that ReadExifBlock must reject without touching the params.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "formats/jpeg.h"
#include "jpeg_test_support.h"
#include "support/test_support.h"

namespace pictavo {
namespace {

using test::ShellQuote;
using test::TempDir;
using test::TJpegHarness;

// A small JPEG with no JFIF header (so its density reads as 1 x 1) and camera-like EXIF.
std::string CameraFile(const TempDir& dir, const std::string& resolution) {
  const std::string path = dir.File("camera.jpg");
  const std::string thumb = dir.File("thumb.jpg");
  TJpegHarness h;
  h.Bitmap = test::PatternBitmap(64, 48);
  // With UserChanged off no IPTC block of ours goes into the file.
  h.IO.Params.IptcInfo.UserChanged = false;
  h.IO.SaveToFile(path);
  h.Bitmap = test::PatternBitmap(16, 12, 5);
  // The same harness saves the thumbnail, a different 16 x 12 pattern, to its own file for
  // exiftool to embed.
  h.IO.SaveToFile(thumb);
  // The #= forms set coded tags by their numeric value. The resolution tags come from the caller
  // so that tests can vary the unit.
  const std::string command =
      "exiftool -q -overwrite_original -JFIF:all= -Make='Vantage Optics' -Model='VX-20' -Orientation#=6 " +
      resolution +
      " -Software='fw 1.02' -ModifyDate='2024:05:06 07:08:09' -ImageDescription='Pier at dusk' "
      "-Copyright='A. Person' -YCbCrPositioning#=2 -ExposureTime=0.004 -FNumber=5.6 -ExposureProgram#=3 "
      "-ISO=400 -ExifVersion=0231 -DateTimeOriginal='2024:05:06 07:08:09' "
      "-CreateDate='2024:05:06 07:08:10' -ShutterSpeedValue=0.004 -ApertureValue=5.6 "
      "-ExposureCompensation=0.7 -MaxApertureValue=2.8 -MeteringMode#=5 -LightSource#=4 -EXIF:Flash#=16 "
      "-FocalLength=35 -SubSecTime=12 -SubSecTimeOriginal=34 -SubSecTimeDigitized=56 "
      "-FlashpixVersion=0100 -ColorSpace#=1 -ExifImageWidth=64 -ExifImageHeight=48 "
      "-FocalPlaneXResolution=4000 -FocalPlaneYResolution=4000 -FocalPlaneResolutionUnit#=3 "
      "-SensingMethod#=2 -FileSource#=3 -SceneType#=1 '-ThumbnailImage<=" + thumb + "' " + ShellQuote(path);
  EXPECT_EQ(test::Run(command), 0);
  return path;
}

// exiftool's numeric values of the given tags, in order.
std::vector<std::string> ExiftoolValues(const std::string& path, const std::vector<std::string>& tags) {
  // -n gives raw numbers instead of formatted text, and -T prints all requested values on one
  // tab-separated line, so values[i] belongs to tags[i].
  std::string command = "exiftool -n -T";
  for (const std::string& tag : tags) command += " -" + tag;
  std::string out;
  EXPECT_EQ(test::Run(command + " " + ShellQuote(path), &out), 0);
  // The trailing newline is dropped so that the last value does not carry it.
  if (!out.empty() && out.back() == '\n') out.pop_back();
  std::vector<std::string> values;
  std::stringstream line(out);
  for (std::string v; std::getline(line, v, '\t');) values.push_back(v);
  return values;
}

std::string Trimmed(std::string s) {
  while (!s.empty() && s.back() == '\0') s.pop_back();  // texts keep their terminating zero
  return s;
}

TEST(JpegExif, FieldsMatchWhatExiftoolReports) {
  PICTAVO_REQUIRE_TOOL("exiftool");
  TempDir dir;
  const std::string path = CameraFile(dir, "-XResolution=72 -YResolution=72 -ResolutionUnit#=2");
  TJpegHarness h;
  h.IO.LoadFromFile(path);
  ASSERT_FALSE(h.IO.Aborted) << h.IO.AbortReason;
  const TImageParams& p = h.IO.Params;

  const std::vector<std::pair<std::string, std::string>> texts = {
      {"IFD0:ImageDescription", p.ExifImageDescription}, {"Make", p.ExifMake},
      {"Model", p.ExifModel}, {"Software", p.ExifSoftware}, {"ModifyDate", p.ExifDateTime},
      {"Copyright", p.ExifCopyright}, {"DateTimeOriginal", p.ExifDateTimeOriginal},
      {"CreateDate", p.ExifDateTimeDigitized}, {"SubSecTime", p.ExifSubsecTime},
      {"SubSecTimeOriginal", p.ExifSubsecTimeOriginal}, {"SubSecTimeDigitized", p.ExifSubsecTimeDigitized},
  };
  const std::vector<std::pair<std::string, double>> numbers = {
      {"Orientation", p.ExifOrientation}, {"XResolution", p.ExifXResolution},
      {"YResolution", p.ExifYResolution}, {"ResolutionUnit", p.ExifResolutionUnit},
      {"YCbCrPositioning", p.ExifYCbCrPositioning}, {"ExposureTime", p.ExifExposureTime},
      {"FNumber", p.ExifFNumber}, {"ExposureProgram", p.ExifExposureProgram},
      {"ISO", p.ExifISOSpeedRatings[0]}, {"ShutterSpeedValue", p.ExifShutterSpeedValue},
      {"ApertureValue", p.ExifApertureValue}, {"ExposureCompensation", p.ExifExposureBiasValue},
      {"MaxApertureValue", p.ExifMaxApertureValue}, {"MeteringMode", p.ExifMeteringMode},
      {"LightSource", p.ExifLightSource}, {"EXIF:Flash", p.ExifFlash}, {"FocalLength", p.ExifFocalLength},
      {"ColorSpace", p.ExifColorSpace}, {"ExifImageWidth", p.ExifExifImageWidth},
      {"ExifImageHeight", p.ExifExifImageHeight}, {"FocalPlaneXResolution", p.ExifFocalPlaneXResolution},
      {"FocalPlaneYResolution", p.ExifFocalPlaneYResolution},
      {"FocalPlaneResolutionUnit", p.ExifFocalPlaneResolutionUnit}, {"SensingMethod", p.ExifSensingMethod},
  };
  std::vector<std::string> tags;
  for (const auto& t : texts) tags.push_back(t.first);
  for (const auto& n : numbers) tags.push_back(n.first);
  // The text tags come first and the numeric ones after them, so the numeric values start at index
  // texts.size().
  const std::vector<std::string> want = ExiftoolValues(path, tags);
  ASSERT_EQ(want.size(), tags.size());
  for (std::size_t i = 0; i < texts.size(); ++i) EXPECT_EQ(Trimmed(texts[i].second), want[i]) << texts[i].first;
  for (std::size_t i = 0; i < numbers.size(); ++i) {
    double expected = std::stod(want[texts.size() + i]);
    // exiftool turns the APEX values into seconds and f-numbers; the fields keep APEX.
    if (numbers[i].first == "ShutterSpeedValue") expected = -std::log2(expected);
    if (numbers[i].first.find("ApertureValue") != std::string::npos) expected = 2 * std::log2(expected);
    // The tolerance is relative with a floor: 1e-4 for values up to 1, and 0.4 for the focal plane
    // resolution of 4000.
    EXPECT_NEAR(numbers[i].second, expected, 1e-4 * std::max(1.0, std::abs(expected))) << numbers[i].first;
  }
  // Only the four version digits are compared.
  EXPECT_EQ(Trimmed(p.ExifExifVersion).substr(0, 4), "0231");
  EXPECT_EQ(Trimmed(p.ExifFlashPixVersion).substr(0, 4), "0100");
}

// Little-endian writers, matching the "II" byte order of the TIFF built below.
void PutU16(std::vector<std::uint8_t>& b, std::uint16_t v) {
  b.push_back(std::uint8_t(v));
  b.push_back(std::uint8_t(v >> 8));
}
void PutU32(std::vector<std::uint8_t>& b, std::uint32_t v) {
  PutU16(b, std::uint16_t(v));
  PutU16(b, std::uint16_t(v >> 16));
}
// One 12-byte IFD entry with a count of 1: tag, type, count, then the value itself. The value fits
// the 4-byte field for SHORT (type 3) and LONG (type 4), and a SHORT lands in the low two bytes
// because the bytes are little-endian.
void PutEntry(std::vector<std::uint8_t>& b, std::uint16_t tag, std::uint16_t type, std::uint32_t value) {
  PutU16(b, tag);
  PutU16(b, type);
  PutU32(b, 1);
  PutU32(b, value);
}

// "Exif\0\0", a little-endian TIFF whose IFD0 names the orientation and whose IFD1 holds
// an interchange-format JPEG thumbnail.
std::vector<std::uint8_t> ExifBlockWithThumbnail(const std::vector<std::uint8_t>& thumbnail, std::int32_t width,
                                                 std::int32_t height) {
  std::vector<std::uint8_t> tiff = {'I', 'I', 42, 0};
  // The IFD0 offset, like every offset here, counts from the "II" header, not from "Exif".
  PutU32(tiff, 8);
  PutU16(tiff, 1);  // IFD0 at 8: one entry, next IFD at 26
  PutEntry(tiff, 274, 3, 6);
  PutU32(tiff, 26);
  PutU16(tiff, 5);  // IFD1 at 26: five entries, then the thumbnail at 26 + 2 + 60 + 4
  PutEntry(tiff, 256, 4, std::uint32_t(width));
  PutEntry(tiff, 257, 4, std::uint32_t(height));
  // Compression 6 marks the thumbnail as JPEG; tags 513 and 514 give its offset, 92, and its byte
  // length.
  PutEntry(tiff, 259, 3, 6);
  PutEntry(tiff, 513, 4, 92);
  PutEntry(tiff, 514, 4, std::uint32_t(thumbnail.size()));
  PutU32(tiff, 0);
  tiff.insert(tiff.end(), thumbnail.begin(), thumbnail.end());
  std::vector<std::uint8_t> block = {'E', 'x', 'i', 'f', 0, 0};
  block.insert(block.end(), tiff.begin(), tiff.end());
  return block;
}

TEST(JpegExif, ThumbnailDecodesThroughTheJpegReader) {
  TJpegHarness h;
  h.Bitmap = test::PatternBitmap(16, 12, 5);
  TMemoryStream thumbnail;
  h.IO.SaveToStreamOfType(thumbnail, ftJpeg);
  thumbnail.Seek(0);
  TJpegHarness direct;
  direct.IO.LoadFromStreamOfType(thumbnail, ftJpeg);

  // The thumbnail read from the TIFF must decode to the same pixels as loading the JPEG directly.
  const std::vector<std::uint8_t> block = ExifBlockWithThumbnail(thumbnail.Data(), 16, 12);
  TImageParams params;
  // ReadExifBlock takes an APP1 payload starting at "Exif" and fills params directly, without any
  // file load.
  ASSERT_TRUE(ReadExifBlock(block.data(), block.size(), params));
  EXPECT_EQ(params.ExifOrientation, 6);
  EXPECT_TRUE(params.ExifThumbnail == direct.Bitmap);
}

TEST(JpegExif, FileLoadsWithoutJfifTakeTheExifResolution) {
  PICTAVO_REQUIRE_TOOL("exiftool");
  struct Case {
    const char* tags;
    std::int32_t dpi;
  };
  for (const Case& c : {Case{"-XResolution=72 -YResolution=72 -ResolutionUnit#=2", 72},
                        Case{"-XResolution=28.35 -YResolution=28.35 -ResolutionUnit#=3", 72}}) {
    TempDir dir;
    const std::string path = CameraFile(dir, c.tags);
    TJpegHarness file;
    file.IO.LoadFromFile(path);
    // The file has no JFIF header, so a file load takes DpiX and DpiY from the EXIF resolution.
    EXPECT_EQ(file.IO.Params.DpiX, c.dpi) << c.tags;
    EXPECT_EQ(file.IO.Params.DpiY, c.dpi) << c.tags;

    TMemoryStream s(test::ReadFileBytes(path));
    TJpegHarness stream;
    stream.IO.LoadFromStreamOfType(s, ftJpeg);
    EXPECT_EQ(stream.IO.Params.DpiX, 1) << "stream loads keep the JFIF default";
    // The EXIF resolution is still parsed on a stream load; only the copy into DpiX is left out.
    EXPECT_GT(stream.IO.Params.ExifXResolution, 0.0);
  }
}

TEST(JpegExif, ShortOrForeignApp1IsNoExifBlock) {
  TImageParams params;
  params.ExifMake = "unchanged";
  // 13 bytes: the Exif signature and a TIFF header whose IFD0 offset field is cut off, with three
  // of its four bytes present.
  const std::string shortBlock("Exif\0\0II*\0\x08\0\0", 13);
  EXPECT_FALSE(ReadExifBlock(reinterpret_cast<const std::uint8_t*>(shortBlock.data()), shortBlock.size(), params));
  // Holds only the text before its embedded zero, which does not start with the Exif signature.
  const std::string xmp = "http://ns.adobe.com/xap/1.0/\0<x:xmpmeta/>";
  EXPECT_FALSE(ReadExifBlock(reinterpret_cast<const std::uint8_t*>(xmp.data()), xmp.size(), params));
  // A rejected block leaves params untouched.
  EXPECT_EQ(params.ExifMake, "unchanged");
}

}  // namespace
}  // namespace pictavo
