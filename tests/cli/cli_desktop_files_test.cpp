// What `cmake --install` gives the desktop: the thumbnailer entry, run as a file manager
// runs it; the manual page, which must show every command and option of --help; and the
// software centres' metainfo.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "cli/cli_runner.h"
#include "formats/install.h"
#include "imageio/image_io.h"

namespace pictavo {
namespace {

namespace fs = std::filesystem;
using Result = test::CliResult;

// Reads a whole file; a missing one gives an empty string.
std::string ReadText(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Empty parts are dropped, so repeated or trailing separators add nothing.
std::vector<std::string> Split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  std::stringstream in(text);
  for (std::string part; std::getline(in, part, separator);)
    if (!part.empty()) parts.push_back(part);
  return parts;
}

// The keys of one group of a desktop-entry style file.
std::map<std::string, std::string> EntryGroup(const std::string& path, const std::string& group) {
  std::map<std::string, std::string> keys;
  bool inGroup = false;
  for (const std::string& line : Split(ReadText(path), '\n')) {
    // line[0] is in range because Split never returns an empty line; a header switches groups, and
    // a key seen twice keeps its last value.
    if (line[0] == '[') inGroup = line == "[" + group + "]";
    else if (const auto eq = line.find('='); inGroup && eq != std::string::npos && line[0] != '#')
      keys[line.substr(0, eq)] = line.substr(eq + 1);
  }
  return keys;
}

// Installs once per suite and checks files under that prefix; each test first needs cmake, then a
// successful install.
class DesktopFiles : public test::CliTest {
 protected:
  // Installs the "desktop" component of this build into a fresh prefix once for the suite.
  static void SetUpTestSuite() {
    // Without cmake nothing is installed and installStatus_ stays -1, which SetUp skips before
    // checking.
    if (!test::HaveTool("cmake")) return;
    prefix_ = new test::TempDir;
    // The build folder is the one holding the program under test.
    const std::string build = fs::path(PICTAVO_CLI).parent_path();
    std::string out;
    installStatus_ = test::Run("cmake --install " + test::ShellQuote(build) + " --component desktop --prefix " +
                                   test::ShellQuote(prefix_->Path()) + " 2>&1",
                               &out);
    installLog_ = out;
  }
  static void TearDownTestSuite() {
    // When cmake was missing prefix_ is null, and deleting null does nothing.
    delete prefix_;
    prefix_ = nullptr;
  }
  void SetUp() override {
    // The tool check comes first, so a missing cmake skips rather than fails on status -1.
    PICTAVO_REQUIRE_TOOL("cmake");
    ASSERT_EQ(installStatus_, 0) << installLog_;
  }
  static std::string Installed(const std::string& relative) { return prefix_->File(relative); }

  static test::TempDir* prefix_;
  static int installStatus_;
  static std::string installLog_;
};
test::TempDir* DesktopFiles::prefix_ = nullptr;
int DesktopFiles::installStatus_ = -1;
std::string DesktopFiles::installLog_;

TEST_F(DesktopFiles, TheThumbnailerEntryTurnsOurFormatsIntoPngsOfTheAskedSize) {
  const std::string entry = Installed("share/thumbnailers/pictavo.thumbnailer");
  ASSERT_TRUE(fs::exists(entry)) << installLog_;
  auto keys = EntryGroup(entry, "Thumbnailer Entry");
  EXPECT_EQ(keys["TryExec"], "pictavo-cli");
  // MimeType is a ;-separated list; a set makes lookup independent of order.
  const auto listed = Split(keys["MimeType"], ';');
  const std::set<std::string> types(listed.begin(), listed.end());
  for (const char* type : {"image/vnd.zbrush.pcx", "image/x-pcx", "image/x-tga", "image/x-targa",
                           "image/x-portable-anymap", "image/x-portable-bitmap", "image/x-portable-graymap",
                           "image/x-portable-pixmap", "image/vnd.microsoft.icon", "image/x-icon", "image/x-win-bitmap",
                           "image/tiff", "image/wmf", "image/x-wmf", "image/emf", "image/x-emf", "image/gif"})
    EXPECT_TRUE(types.count(type)) << type;

  // Registers the format codecs used by the saves below.
  InstallFormatCodecs();
  TBitmap fax(1728, 1100, pxMono1);  // a fax page at its normal, half vertical resolution
  fax.Fill(clWhite);
  const struct {
    const char* Name;
    TBitmap Picture;
    int Bits, Size, Width, Height;
  } cases[] = {
      {"page.pcx", test::PatternBitmap(300, 120), 8, 128, 128, 51},
      {"logo.tga", test::PatternBitmap(640, 200), 8, 256, 256, 80},
      {"fax.tif", fax, 1, 256, 256, 163},
  };
  // The thumbnail keeps the aspect ratio with the longer side at Size, rounded: 300 by 120 at 128
  // gives 128 by 51, 640 by 200 gives 256 by 80, and 1728 by 1100 gives 256 by 163.
  for (const auto& c : cases) {
    THeadlessView view;
    view.Image() = c.Picture;
    TImageIO io;
    io.SetAttachedView(&view);
    io.Params.BitsPerSample = c.Bits;
    // One sample for the mono fax, three otherwise.
    io.Params.SamplesPerPixel = c.Bits == 1 ? 1 : 3;
    io.Params.TiffCompression = 3;  // Group 3 2-D
    io.SaveToFile(dir_.File(c.Name));
    ASSERT_FALSE(io.Aborted) << io.AbortReason;
    // The Exec line as a file manager fills it: %i the file, %o the output, %s the size.
    std::string command;
    // Each Exec word is replaced whole, so placeholders must stand alone between spaces.
    for (const std::string& word : Split(keys["Exec"], ' ')) {
      const std::string value = word == "%i"   ? test::ShellQuote(dir_.File(c.Name))
                                : word == "%o" ? test::ShellQuote(dir_.File("thumbnail"))
                                : word == "%s" ? std::to_string(c.Size)
                                               : word;
      command += value + " ";
    }
    // PATH is prefixed with the build folder so that the entry's pictavo-cli resolves to the
    // program under test.
    const std::string path = "PATH=" + test::ShellQuote(fs::path(PICTAVO_CLI).parent_path().string()) + ":\"$PATH\" ";
    std::string out;
    ASSERT_EQ(test::Run(path + command + "2>&1", &out), 0) << command << out;
    THeadlessView thumb;
    TImageIO reader;
    reader.SetAttachedView(&thumb);
    // The output name has no extension, so the type is given explicitly.
    reader.LoadFromFileOfType(dir_.File("thumbnail"), ftPng);
    ASSERT_FALSE(reader.Aborted) << c.Name << ": " << reader.AbortReason;
    EXPECT_EQ(thumb.Image().Width(), c.Width) << c.Name;
    EXPECT_EQ(thumb.Image().Height(), c.Height) << c.Name;
  }
}

// Runs of white space become one space, and the typographic minus and hyphen plain '-'.
std::string Normalised(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text.compare(i, 3, "\xE2\x88\x92") == 0 || text.compare(i, 3, "\xE2\x80\x90") == 0) {
      out += '-';
      // Skips the other two bytes of the three-byte sequence.
      i += 2;
    } else if (std::isspace(static_cast<unsigned char>(text[i]))) {
      // Leading white space becomes one space too.
      if (out.empty() || out.back() != ' ') out += ' ';
    } else {
      out += text[i];
    }
  }
  return out;
}

TEST_F(DesktopFiles, TheManualPageRendersCleanlyAndShowsAllOfHelp) {
  PICTAVO_REQUIRE_TOOL("groff");
  const std::string page = Installed("share/man/man1/pictavo-cli.1");
  ASSERT_TRUE(fs::exists(page)) << installLog_;
  std::string rendered;
  // A wide line and no hyphenation, so that no option is broken across lines.
  const std::string warnings = dir_.File("warnings.txt");
  // -ww turns on all warnings, which go to the warnings file that must stay empty.
  ASSERT_EQ(test::Run("groff -man -Tutf8 -P-cbou -ww -rLL=250n -rHY=0 " + test::ShellQuote(page) + " 2>" +
                          test::ShellQuote(warnings),
                      &rendered),
            0);
  EXPECT_EQ(ReadText(warnings), "");
  rendered = Normalised(rendered);
  // Headings are matched with a space on each side, as normalising leaves them.
  for (const char* section : {"NAME", "SYNOPSIS", "COMMANDS", "OPERATIONS", "SAVE PARAMETERS", "EXIT STATUS"})
    EXPECT_NE(rendered.find(std::string(" ") + section + " "), std::string::npos) << section;

  const Result help = Cli("--help");
  ASSERT_EQ(help.Status, 0);
  std::size_t checked = 0;
  // Picks from each help line the text the page must show: a command line after its two-space
  // indent, an option up to the two spaces before its description, or a field up to its = or :;
  // other lines are skipped.
  for (const std::string& line : Split(help.Out, '\n')) {
    const std::size_t indent = line.find_first_not_of(' ');
    if (indent == std::string::npos) continue;
    std::string wanted;
    if (line.rfind("  pictavo-cli", 0) == 0)
      wanted = line.substr(2);  // a command with its arguments
    else if (indent == 2 && line[2] == '-')
      wanted = line.substr(2, line.find("  ", 2) - 2);  // an option with its argument
    else if (indent == 4)
      wanted = line.substr(4, line.find_first_of("=:") - 4);  // a parameter field or label
    if (wanted.empty()) continue;
    ++checked;
    // The wanted text is normalised too, so spacing and dash style do not matter.
    EXPECT_NE(rendered.find(Normalised(wanted)), std::string::npos) << "\"" << wanted << "\" of --help";
  }
  // Over 60 matches shows the loop found the help's entries rather than skipping them all.
  EXPECT_GT(checked, 60u);
}

TEST_F(DesktopFiles, TheMetainfoIsValidAndMatchesTheReadmeAndTheDesktopEntry) {
  const std::string metainfo = std::string(PICTAVO_SOURCE_DIR) + "/resources/example.vantir.pictavo.metainfo.xml";
  const std::string text = ReadText(metainfo);
  const std::string readme = ReadText(std::string(PICTAVO_SOURCE_DIR) + "/README.md");
  // Each screenshot linked from the README must appear in the metainfo.
  for (std::size_t at = readme.find("](docs/screenshots/"); at != std::string::npos;
       at = readme.find("](docs/screenshots/", at + 1)) {
    // 19 is the length of "](docs/screenshots/", so start is the file name's first character.
    const std::size_t start = at + 19;
    const std::string shot = readme.substr(start, readme.find(')', start) - start);
    EXPECT_NE(text.find("/screenshots/" + shot + "</image>"), std::string::npos) << shot << " of the README";
  }
  const auto desktop = EntryGroup(std::string(PICTAVO_SOURCE_DIR) + "/resources/pictavo.desktop", "Desktop Entry");
  // at() throws if the desktop entry has no MimeType.
  for (const std::string& type : Split(desktop.at("MimeType"), ';'))
    EXPECT_NE(text.find("<mediatype>" + type + "</mediatype>"), std::string::npos) << type;
  EXPECT_NE(text.find("<launchable type=\"desktop-id\">pictavo.desktop</launchable>"), std::string::npos);

  // The cross-checks above run even when appstreamcli is missing.
  PICTAVO_REQUIRE_TOOL("appstreamcli");
  std::string out;
  // --no-net keeps validation offline.
  EXPECT_EQ(test::Run("appstreamcli validate --no-net " + test::ShellQuote(metainfo) + " 2>&1", &out), 0) << out;
}

}  // namespace
}  // namespace pictavo
