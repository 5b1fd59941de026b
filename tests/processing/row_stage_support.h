#pragma once
// Streamed stages under test: a bitmap handed out as a reader would, and the rows a stage
// gives, gathered into a bitmap.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "imageio/bitmap.h"
#include "imageio/row_source.h"

namespace pictavo::test {

// The rows of a bitmap, read strictly top-down in consecutive bands as from a file: each
// band is a fresh copy with a stride wider than the rows, and the previous band is
// overwritten, so a stage that reads rows out of order or keeps a stale band shows it.
// With rgbOrder the pixels are handed out R,G,B.
class TInOrderRows final : public TRowSource {
 public:
  explicit TInOrderRows(const TBitmap& bitmap, bool rgbOrder = false);
  TRowBand Rows(std::int32_t y, std::int32_t count) override;
  // Why the stage broke the contract, empty when it kept it.
  const std::string& Misuse() const { return misuse_; }

 private:
  const TBitmap& bitmap_;
  std::int32_t next_ = 0;
  std::vector<std::uint8_t> band_;
  std::string misuse_;
};

// The operation on the whole raster, as the CLI runs it when it cannot stream.
TBitmap WholeRaster(const TBitmap& source, const std::string& option, const std::string& arg);
// The operation as a stage over `source` read in order (R,G,B with rgbOrder), its rows
// asked for in bands of the heights `bands` (DrainRows); fails the test when it does not
// stream, keeps the wrong channel order or reads its source out of order.
TBitmap Streamed(const TBitmap& source, const std::string& option, const std::string& arg,
                 const std::vector<std::int32_t>& bands, bool rgbOrder = false);

// Stage tests split tiny images among threads and into bands of the fewest rows, so they
// cross many band edges.
class TStageTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
};

// All rows of `stage`, asked for in bands of the given heights in turn (repeating the
// last one), as a bitmap in B,G,R order.
TBitmap DrainRows(TRowSource& stage, const std::vector<std::int32_t>& bands);

}  // namespace pictavo::test
