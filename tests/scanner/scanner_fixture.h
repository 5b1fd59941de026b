#pragma once
// The scanner tests talk to our own manager in process. SANE is pointed at a private
// configuration listing only the `test` backend before anything initialises it, so the
// tests never see (or wait for) the machine's real scanners.
#include <gtest/gtest.h>

#include "imageio/image_io.h"
#include "platform/twain/source_manager.h"
#include "platform/twain/virtual_source.h"
#include "scanner/image_acquire.h"

namespace pictavo::test {

// A private SANE configuration folder: dll.conf naming `test`, and test.conf with the
// given lines (the backend's defaults otherwise).
std::string WriteSaneConfig(const std::string& dir, const std::vector<std::string>& testConf);

class ScannerTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // A document of 5 x 4 white pixels with the virtual source selected, no dialog.
  THeadlessView view;
  TImageIO io;
  TTwainParams twain;
  TBitmap before;
};

}  // namespace pictavo::test
