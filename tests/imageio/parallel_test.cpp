/*
 * Tests the parallel helpers: ParallelRange splitting [first, last) into chunks for a callback,
 * ParallelRows passing finished rows back to the caller, the chunk-count and grain rules, and the
 * thread-count override. Each test sets its own thread count with SetThreadCount and ends with
 * SetThreadCount(0), which the last test shows gives back a default of at least one thread, so
 * later tests never inherit an override.
 */
#include "imageio/parallel.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace pictavo {
namespace {

// Every index is visited exactly once, in contiguous chunks, whatever the thread count
// and however the range divides.
TEST(ParallelRange, CoversEachIndexOnceAtAnyThreadCount) {
  // Thread counts 1, 2 and 7 against sizes 0, 1, 5, 7 and 1001 cover an empty range, ranges
  // smaller than the thread count and ranges that do not divide evenly.
  for (int threads : {1, 2, 7}) {
    SetThreadCount(threads);
    for (std::int64_t n : {0, 1, 5, 7, 1001}) {
      std::vector<int> hits(std::size_t(n), 0);
      ParallelRange(0, n, [&](std::int64_t first, std::int64_t last) {
        // Counting rather than flagging makes an index visited twice show up as 2.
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
  // The last argument asks for at least 4 indices per chunk, so 10 indices give 10 / 4 rounded
  // down = 2 chunks and only 2 of the 7 threads get work; the chunks can run at once, hence the
  // atomic increment.
  ParallelRange(0, 10, [&](std::int64_t, std::int64_t) {
#pragma omp atomic
    ++chunks;
  }, 4);
  EXPECT_EQ(chunks, 2);
  SetThreadCount(0);
}

// Reports arrive once a row, in order, on the calling thread, whichever chunk finishes
// first.
TEST(ParallelRows, ReportsEveryRowInOrderOnTheCallingThread) {
  const std::thread::id caller = std::this_thread::get_id();
  for (int threads : {1, 2, 7})
    for (std::int64_t n : {1, 5, 100}) {
      SetThreadCount(threads);
      std::vector<std::int64_t> reported;
      std::vector<int> done(std::size_t(n), 0);
      // Set by any report that runs on a thread other than the test's own.
      bool elsewhere = false;
      ParallelRows(
          10, 10 + n,
          [&](std::int64_t first, std::int64_t last, auto rowDone) {
            for (std::int64_t y = first; y < last; ++y) {
              // Rows start at 10, not 0, so a report that dropped the offset would fail the order
              // check; done is indexed from 0.
              ++done[std::size_t(y - 10)];
              rowDone(y);
            }
          },
          [&](std::int64_t y) {
            elsewhere |= std::this_thread::get_id() != caller;
            reported.push_back(y);
          });
      std::vector<std::int64_t> expected;
      for (std::int64_t i = 0; i < n; ++i) expected.push_back(10 + i);
      EXPECT_EQ(reported, expected) << threads << " threads, " << n << " rows";
      EXPECT_FALSE(elsewhere);
      for (int d : done) EXPECT_EQ(d, 1);
    }
  SetThreadCount(0);
}

TEST(ParallelGrain, SmallWorkStaysOnOneThread) {
  SetThreadCount(4);
  // MinRowsPerThread falls as rows get wider: 600-pixel rows need more than 400 rows per thread so
  // one chunk remains, 6000-pixel rows give all 4 threads a chunk, and very wide rows need just 1
  // row.
  EXPECT_EQ(ChunkCount(400, MinRowsPerThread(600)), 1);        // a 600 x 400 preview
  EXPECT_EQ(ChunkCount(4000, MinRowsPerThread(6000)), 4);      // a photo
  EXPECT_EQ(MinRowsPerThread(1 << 20), 1);
  // A grain of 1 makes even 1-pixel rows worth a chunk each, so 3 rows split 3 ways.
  SetParallelGrain(1);
  EXPECT_EQ(ChunkCount(3, MinRowsPerThread(1)), 3);
  SetParallelGrain(0);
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
