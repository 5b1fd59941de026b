// libsane is loaded only when scanners are looked for: the command line program does not
// link it, and a library that cannot be loaded leaves the virtual source and a reason.
#include <gtest/gtest.h>

#include <filesystem>

#include "cli/cli_runner.h"
#include "scanner/scanner_fixture.h"

namespace pictavo::test {
namespace {

using SaneLoadingTest = CliTest;

TEST_F(SaneLoadingTest, TheProgramDoesNotNeedLibsaneToStart) {
  if (!HaveTool("readelf")) GTEST_SKIP() << "readelf is missing";
  std::string dynamic;
  ASSERT_EQ(test::Run("readelf -d " + ShellQuote(PICTAVO_CLI), &dynamic), 0);
  ASSERT_NE(dynamic.find("(NEEDED)"), std::string::npos);
  EXPECT_EQ(dynamic.find("libsane"), std::string::npos) << dynamic;
}

TEST_F(SaneLoadingTest, AScannerAskedForWithoutTheLibraryIsRefusedWithTheReason) {
  const std::string conf = WriteSaneConfig(dir_.File("conf"), {});
  const struct {
    const char* Library;
    const char* Reason;
  } cases[] = {
      {"/nonexistent/libsane.so.1", "scanning needs libsane (/nonexistent/libsane.so.1: cannot open"},
      // Loads, but is not libsane.
      {"libz.so.1", "scanning needs libsane: the library has no sane_init"},
  };
  for (const auto& c : cases) {
    const std::string env = "SANE_CONFIG_DIR=" + ShellQuote(conf) + " PICTAVO_SANE_LIBRARY=" + c.Library + " ";
    CliResult r = Cli("acquire --source test:0 " + Q("scan.bmp"), env);
    EXPECT_EQ(r.Status, 1) << c.Library;
    EXPECT_NE(r.Err.find("no source named \"test:0\"; " + std::string(c.Reason)), std::string::npos) << r.Err;
    EXPECT_FALSE(std::filesystem::exists(dir_.File("scan.bmp")));
    // The virtual source is still there and is then the default.
    r = Cli("acquire " + Q("scan.bmp"), env);
    EXPECT_EQ(r.Status, 0) << r.Err;
    EXPECT_TRUE(std::filesystem::exists(dir_.File("scan.bmp")));
    std::filesystem::remove(dir_.File("scan.bmp"));
  }
  // With the library the same request scans.
  const CliResult r = Cli("acquire --source test:0 --twain XResolution=25 " + Q("scan.bmp"),
                          "SANE_CONFIG_DIR=" + ShellQuote(conf) + " ");
  EXPECT_EQ(r.Status, 0) << r.Err;
}

}  // namespace
}  // namespace pictavo::test
