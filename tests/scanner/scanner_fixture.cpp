/*
 * Builds private SANE configuration folders and points the whole test process at one before any
 * test runs. A global gtest environment writes a folder with two `test` devices and sets
 * SANE_CONFIG_DIR to it, since SANE reads its configuration once. ScannerTest's setup installs the
 * manager, resets virtual-source state and selects the virtual source; its teardown requires every
 * connection closed.
 */
#include "scanner/scanner_fixture.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace pictavo::test {

std::string WriteSaneConfig(const std::string& dir, const std::vector<std::string>& testConf) {
  std::filesystem::create_directories(dir);
  // dll.conf names only `test`, so no other backend is loaded.
  std::ofstream(dir + "/dll.conf") << "test\n";
  std::ofstream conf(dir + "/test.conf");
  // An empty list leaves test.conf empty and the backend on its defaults.
  for (const std::string& line : testConf) conf << line << "\n";
  return dir;
}

namespace {

// Before the first test, once per process: SANE reads its configuration only once.
struct TSaneEnvironment : ::testing::Environment {
  void SetUp() override {
    // The process id keeps parallel test programs from sharing or overwriting each other's folder.
    const std::string dir = std::filesystem::temp_directory_path().string() + "/pictavo-sane-" +
                            std::to_string(::getpid());
    setenv("SANE_CONFIG_DIR", WriteSaneConfig(dir, {"number_of_devices 2"}).c_str(), 1);
  }
};
// Registering from a static initialiser places the environment before RUN_ALL_TESTS, so its SetUp
// runs before any test.
[[maybe_unused]] auto* const kSaneEnvironment = ::testing::AddGlobalTestEnvironment(new TSaneEnvironment);

}  // namespace

// Manager, virtual behaviour and capability log are reset first so no earlier test's state leaks
// in.
void ScannerTest::SetUp() {
  InstallDataSourceManager(twain::DSM_Entry);
  twain::SetVirtualBehaviour({});
  twain::ClearCapabilitySetLog();
  io.SetAttachedView(&view);
  view.Image().SetSize(5, 4);
  view.Image().Fill(clWhite);
  // A copy of the white 5 x 4 raster, kept so tests can check that a failed acquire left the
  // document as it was.
  before = view.Image();
  ASSERT_TRUE(twain.SelectSourceByName(twain::kVirtualSourceName));
  twain.VisibleDialog = false;
}

// A test that leaves any connection open fails here, after its own checks.
void ScannerTest::TearDown() { EXPECT_EQ(twain::OpenConnectionCount(), 0u); }

}  // namespace pictavo::test
