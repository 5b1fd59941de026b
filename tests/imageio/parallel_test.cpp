#include "imageio/parallel.h"

#include <gtest/gtest.h>

#include <vector>

namespace pictavo {
namespace {

// Every index is visited exactly once, in contiguous chunks, whatever the thread count
// and however the range divides.
TEST(ParallelRange, CoversEachIndexOnceAtAnyThreadCount) {
  for (int threads : {1, 2, 7}) {
    SetThreadCount(threads);
    for (std::int64_t n : {0, 1, 5, 7, 1001}) {
      std::vector<int> hits(std::size_t(n), 0);
      ParallelRange(0, n, [&](std::int64_t first, std::int64_t last) {
        for (std::int64_t i = first; i < last; ++i) ++hits[std::size_t(i)];
      });
      for (int h : hits) ASSERT_EQ(h, 1) << "threads " << threads << " n " << n;
    }
  }
  SetThreadCount(0);
}

TEST(ParallelRange, SmallRangesStayOnFewerThreads) {
  SetThreadCount(7);
  int chunks = 0;
  ParallelRange(0, 10, [&](std::int64_t, std::int64_t) {
#pragma omp atomic
    ++chunks;
  }, 4);
  EXPECT_EQ(chunks, 2);
  SetThreadCount(0);
}

TEST(ThreadCount, OverrideAndDefault) {
  SetThreadCount(3);
  EXPECT_EQ(ThreadCount(), 3);
  SetThreadCount(0);
  EXPECT_GE(ThreadCount(), 1);
}

}  // namespace
}  // namespace pictavo
