#pragma once
// Row-parallel work for the engines. One thread count for the whole process: the
// `PICTAVO_THREADS` environment variable or the number of cores, overridable at run time
// (`pictavo-cli --threads N`). The split is static and every worker writes only its own
// rows, so results never depend on the count.
#include <cstdint>

namespace pictavo {

// The number of threads a parallel loop uses (at least 1).
int ThreadCount();
// 0 goes back to the default (`PICTAVO_THREADS`, else the number of cores).
void SetThreadCount(int count);

// Runs body(first, last) over [begin, end) in contiguous chunks, one per thread, on up to
// ThreadCount() threads; small ranges (fewer than minPerThread items a thread) use fewer
// threads. The calling thread takes part. body must not throw.
template <class Body>
void ParallelRange(std::int64_t begin, std::int64_t end, Body&& body, std::int64_t minPerThread = 1) {
  const std::int64_t n = end - begin;
  if (n <= 0) return;
  std::int64_t threads = ThreadCount();
  if (minPerThread > 1 && n / minPerThread < threads) threads = n / minPerThread > 0 ? n / minPerThread : 1;
  if (threads > n) threads = n;
  if (threads <= 1) {
    body(begin, end);
    return;
  }
#pragma omp parallel for schedule(static, 1) num_threads(int(threads))
  for (std::int64_t t = 0; t < threads; ++t) {
    body(begin + n * t / threads, begin + n * (t + 1) / threads);
  }
}

}  // namespace pictavo
