// pictavo-cli info over many files: the JSON a script parses, the one-line text form, the
// full decode of --check, and the metadata a header read brings along.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "cli/cli_runner.h"
#include "formats/bmp.h"
#include "support/test_support.h"

namespace pictavo {
namespace {

using nlohmann::json;

// Tests run the built pictavo-cli on files in the fixture's temporary directory and see only its
// output and exit status.
class CliInfo : public test::CliTest {
 protected:
  // A 16 x 8 bitmap, written by our own writer, then converted by the CLI to `name`'s format.
  void Make(const std::string& name) {
    TImageParams params;
    TMemoryStream stream;
    TLocalProgress progress;
    // The source is written in memory by the library's own bitmap writer, so no outside tool is
    // needed to make it.
    WriteBmpStream(stream, test::PatternBitmap(16, 8), params, progress.Link);
    ASSERT_FALSE(progress.Aborted) << progress.Reason;
    test::WriteFileBytes(dir_.File("source.bmp"), stream.Data());
    // MakeTruncated only needs the bitmap itself, so no conversion runs for it.
    if (name == "source.bmp") return;
    const test::CliResult r = Cli("convert " + Q("source.bmp") + " " + Q(name));
    ASSERT_EQ(r.Status, 0) << r.Err;
  }
  // A bitmap whose header is whole but whose pixels are cut off.
  void MakeTruncated(const std::string& name) {
    Make("source.bmp");
    auto bytes = test::ReadFileBytes(dir_.File("source.bmp"));
    // A 16 x 8 picture at 24 bits needs 384 bytes for its pixels alone, so keeping 100 bytes keeps
    // the header but cuts the rows.
    bytes.resize(100);
    test::WriteFileBytes(dir_.File(name), bytes);
  }
  json Info(const std::string& args, int expectedStatus = 0) {
    const test::CliResult r = Cli("info " + args);
    // EXPECT rather than ASSERT, so a wrong status is reported and the output is still parsed;
    // output that is not JSON makes json::parse throw, which fails the test.
    EXPECT_EQ(r.Status, expectedStatus) << r.Err;
    return json::parse(r.Out);
  }
};

TEST_F(CliInfo, OneFileGivesAnObjectAndSeveralAnArray) {
  Make("a.png");
  MakeTruncated("cut.bmp");
  const json one = Info(Q("a.png"));
  ASSERT_TRUE(one.is_object());
  EXPECT_EQ(one["Width"], 16);
  EXPECT_EQ(one["Aborted"], false);

  // One failing file makes the status 1, yet each of the three files keeps its own entry, in the
  // order given.
  const json several = Info(Q("a.png") + " " + Q("missing.png") + " --check " + Q("cut.bmp"), 1);
  ASSERT_TRUE(several.is_array());
  ASSERT_EQ(several.size(), 3u);
  EXPECT_EQ(several[0]["Height"], 8);
  EXPECT_EQ(several[1]["Aborted"], true);
  EXPECT_NE(several[1]["AbortReason"].get<std::string>().find("missing.png"), std::string::npos);
  EXPECT_EQ(several[2]["Aborted"], true);
}

TEST_F(CliInfo, CheckReportsADecodeFailureTheHeaderReadMisses) {
  MakeTruncated("cut.bmp");
  // Without --check only the header is read, so the cut file still succeeds with its real width.
  const json header = Info(Q("cut.bmp"));
  EXPECT_EQ(header["Aborted"], false);
  EXPECT_EQ(header["Width"], 16);

  const test::CliResult r = Cli("info --check " + Q("cut.bmp"));
  EXPECT_EQ(r.Status, 1);
  const json checked = json::parse(r.Out);
  EXPECT_EQ(checked["Aborted"], true);
  const std::string reason = checked["AbortReason"];
  EXPECT_NE(reason.find("too short"), std::string::npos) << reason;
  EXPECT_NE(r.Err.find(reason), std::string::npos) << r.Err;
}

TEST_F(CliInfo, TextFormatGivesOneLineAFileWithTheReasonOfAFailure) {
  Make("a.png");
  MakeTruncated("cut.bmp");
  test::WriteFileBytes(dir_.File("junk.bmp"), {'B', 'X', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
  const test::CliResult r =
      Cli("info --format text --check " + Q("a.png") + " " + Q("junk.bmp") + " " + Q("cut.bmp"));
  EXPECT_EQ(r.Status, 1);
  std::vector<std::string> lines;
  // A final newline empties rest and so adds no empty line: "a\nb\n" gives exactly "a" and "b".
  for (std::string rest = r.Out; !rest.empty();) {
    const std::size_t nl = rest.find('\n');
    lines.push_back(rest.substr(0, nl));
    rest = nl == std::string::npos ? "" : rest.substr(nl + 1);
  }
  ASSERT_EQ(lines.size(), 3u) << r.Out;
  EXPECT_EQ(lines[0], dir_.File("a.png") + " PNG 16x8 24-bit 96x96dpi");
  // rfind from position 0 can only match at the start, so this checks that the line begins with
  // the path and " failed: ".
  EXPECT_EQ(lines[1].rfind(dir_.File("junk.bmp") + " failed: ", 0), 0u) << lines[1];
  EXPECT_NE(lines[1].find("not a bitmap file"), std::string::npos) << lines[1];
  EXPECT_NE(lines[2].find("too short"), std::string::npos) << lines[2];
}

TEST_F(CliInfo, NumbersPrintInTheirShortestExactForm) {
  Make("a.tga");
  const test::CliResult r = Cli("info " + Q("a.tga"));
  ASSERT_EQ(r.Status, 0) << r.Err;
  // The trailing comma shows the key is not the last one; a longer rendering such as
  // 2.2000000000000002 would not match.
  EXPECT_NE(r.Out.find("\"TgaGamma\": 2.2,"), std::string::npos) << r.Out;
}

TEST_F(CliInfo, ShowsIptcRecordsKeptMarkersAndExifTextsWithoutNuls) {
  // Skipped, not failed, when exiftool cannot be run.
  if (test::Run("exiftool -ver >/dev/null 2>&1") != 0) GTEST_SKIP() << "exiftool is not installed";
  Make("a.jpg");
  ASSERT_EQ(test::Run("exiftool -q -overwrite_original -IPTC:Caption-Abstract='Harbour at dawn' "
                      "-IPTC:Keywords=boats -IPTC:Keywords=sea -EXIF:Make=CorpusCam " +
                      Q("a.jpg")),
            0);
  const test::CliResult r = Cli("info " + Q("a.jpg"));
  ASSERT_EQ(r.Status, 0) << r.Err;
  EXPECT_EQ(r.Out.find("\\u0000"), std::string::npos) << r.Out;
  const json info = json::parse(r.Out);
  EXPECT_EQ(info["ExifMake"], "CorpusCam");

  std::vector<std::tuple<int, int, std::string>> iptc;
  // Records are compared as (record, dataset, value) tuples with std::find, so their order in the
  // output does not matter and each keyword needs its own entry.
  for (const json& item : info["IptcInfo"]) iptc.emplace_back(item["Record"], item["Dataset"], item["Value"]);
  using Item = std::tuple<int, int, std::string>;
  for (const Item& expected : {Item{2, 120, "Harbour at dawn"}, Item{2, 25, "boats"}, Item{2, 25, "sea"},
                               Item{2, 0, "4"}})
    EXPECT_NE(std::find(iptc.begin(), iptc.end(), expected), iptc.end()) << std::get<2>(expected);

  bool sawApp13 = false;
  for (const json& marker : info["JpegMarkers"]) {
    const std::string data = marker["Data"];
    // Data must be as long as padded base64 of Length bytes: 14 bytes give (14 + 2) / 3 * 4 = 20
    // characters.
    EXPECT_EQ(data.size(), (marker["Length"].get<std::size_t>() + 2) / 3 * 4);
    // 0xED is the JPEG APP13 marker.
    sawApp13 = sawApp13 || marker["Code"] == 0xED;
  }
  EXPECT_TRUE(sawApp13) << info["JpegMarkers"];
}

TEST_F(CliInfo, VersionNamesTheLibrariesFoundAtRunTime) {
  const test::CliResult r = Cli("--version");
  EXPECT_EQ(r.Status, 0) << r.Err;
  // Only prefixes are checked, so any 1.x libpng or zlib passes.
  for (const char* name : {"pictavo-cli ", "libjpeg-turbo ", "libpng 1.", "zlib 1."})
    EXPECT_NE(r.Out.find(name), std::string::npos) << name << " in\n" << r.Out;
}

TEST_F(CliInfo, BadArgumentsAreRefused) {
  // In turn: no file, an unknown format, --format without its value, and an unknown option.
  for (const char* args : {"info", "info --format xml a.png", "info --format", "info --deep a.png"}) {
    const test::CliResult r = Cli(args);
    EXPECT_EQ(r.Status, 2) << args;
    EXPECT_EQ(r.Err.rfind("pictavo-cli: ", 0), 0u) << args << ": " << r.Err;
  }
}

}  // namespace
}  // namespace pictavo
