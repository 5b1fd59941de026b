/*
 * Holds the process-wide thread count and pixel grain in atomics, which the inline helpers of
 * parallel.h read through ThreadCount and MinRowsPerThread. The default count comes from
 * PICTAVO_THREADS when it parses wholly as a positive integer, else from hardware_concurrency, and
 * is capped at kMaxThreads.
 */
#include "imageio/parallel.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace pictavo {

namespace {

// Beyond this a typo ("PICTAVO_THREADS=1000000") would only create idle threads.
constexpr int kMaxThreads = 256;

int DefaultThreadCount() {
  if (const char* env = std::getenv("PICTAVO_THREADS")) {
    int value = 0;
    const char* end = env + std::strlen(env);
    auto [ptr, ec] = std::from_chars(env, end, value);
    // Text such as "8x", "0" or "-2" falls through to the core count.
    if (ec == std::errc() && ptr == end && value > 0) return value < kMaxThreads ? value : kMaxThreads;
  }
  const unsigned cores = std::thread::hardware_concurrency();
  return cores == 0 ? 1 : int(cores < unsigned(kMaxThreads) ? cores : unsigned(kMaxThreads));
}

std::atomic<int> g_override{0};

constexpr std::int64_t kDefaultGrain = std::int64_t(1) << 18;
std::atomic<std::int64_t> g_grain{kDefaultGrain};

}  // namespace

int ThreadCount() {
  const int forced = g_override.load(std::memory_order_relaxed);
  if (forced > 0) return forced;
  // Computed once, so later changes to the environment are ignored.
  static const int fallback = DefaultThreadCount();
  return fallback;
}

std::int64_t ChunkCount(std::int64_t n, std::int64_t minPerThread) {
  std::int64_t chunks = ThreadCount();
  // For example, n = 100 with minPerThread = 30 and 8 threads: 100 / 30 gives 3 chunks.
  if (minPerThread > 1 && n / minPerThread < chunks) chunks = n / minPerThread > 0 ? n / minPerThread : 1;
  return chunks < n ? chunks : (n > 0 ? n : 1);
}

void SetParallelGrain(std::int64_t pixels) {
  g_grain.store(pixels > 0 ? pixels : kDefaultGrain, std::memory_order_relaxed);
}

std::int64_t MinRowsPerThread(std::int64_t rowPixels) {
  const std::int64_t grain = g_grain.load(std::memory_order_relaxed);
  // Rounds up: 1000-pixel rows under the default grain of 262144 need 263 rows a thread, and an
  // empty row counts as one pixel.
  return rowPixels >= grain ? 1 : (grain + std::max<std::int64_t>(rowPixels, 1) - 1) / std::max<std::int64_t>(rowPixels, 1);
}

void SetThreadCount(int count) {
  g_override.store(count > 0 ? (count < kMaxThreads ? count : kMaxThreads) : 0, std::memory_order_relaxed);
}

}  // namespace pictavo
