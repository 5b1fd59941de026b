/*
 * Checks the Base64 encoder on the standard vectors, where every three input bytes give four
 * characters and a short final group is padded with '='.
 */
#include <gtest/gtest.h>

#include <string>

#include "imageio/base64.h"

namespace pictavo {
namespace {

TEST(Base64, EncodesTheStandardVectorsWithPadding) {
  for (auto [plain, encoded] : {std::pair{"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"},
                                {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"}}) {
    const std::string text = plain;
    EXPECT_EQ(Base64(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()), encoded) << plain;
  }
  // High bytes reach the end of the alphabet, so 0xFF 0xFE give '//'.
  const std::uint8_t high[] = {0xFF, 0xFE, 0x00};
  EXPECT_EQ(Base64(high, 3), "//4A");
}

}  // namespace
}  // namespace pictavo
