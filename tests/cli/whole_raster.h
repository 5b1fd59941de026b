#pragma once
// What a streamed conversion must equal: the file a load, one operation and a save give
// in this process, the whole raster in memory.
#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "imageio/image_io.h"
#include "imageio/view_link.h"
#include "processing/operation_table.h"
#include "support/test_support.h"

namespace pictavo::test {

// `option arg` applied to dir/in, saved as dir/out; returns the saved bytes.
inline std::vector<std::uint8_t> WholeRasterResult(const TempDir& dir, const std::string& in,
                                                   const std::string& option, const std::string& arg,
                                                   const std::string& out) {
  THeadlessView view;
  TImageIO io;
  io.SetAttachedView(&view);
  io.LoadFromFile(dir.File(in));
  std::ostringstream reports;
  TOperationContext ctx{view, reports};
  EXPECT_EQ(FindOperation(option)->Apply(ctx, arg), "");
  io.SaveToFile(dir.File(out));
  return ReadFileBytes(dir.File(out));
}

}  // namespace pictavo::test
