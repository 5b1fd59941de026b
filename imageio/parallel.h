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

// The least work worth a thread of its own, in pixels: below it, waking another thread
// costs more than it saves (a dialog's preview stays on the calling thread). Tests lower
// it to split even tiny images; 0 restores the default.
void SetParallelGrain(std::int64_t pixels);
// The fewest rows of `rowPixels` pixels each a thread should get.
std::int64_t MinRowsPerThread(std::int64_t rowPixels);

// How many contiguous chunks a loop over n items runs in: one a thread, fewer when a
// thread would get less than minPerThread items.
std::int64_t ChunkCount(std::int64_t n, std::int64_t minPerThread);
// The first item of chunk t of `chunks` over [begin, begin + n).
inline std::int64_t ChunkStart(std::int64_t begin, std::int64_t n, std::int64_t t, std::int64_t chunks) {
  return begin + n * t / chunks;
}

// Runs body(first, last) over [begin, end) in contiguous chunks, one per thread, on up to
// ThreadCount() threads; small ranges (fewer than minPerThread items a thread) use fewer
// threads. The calling thread takes part and always runs the first chunk. body must not
// throw.
template <class Body>
void ParallelRange(std::int64_t begin, std::int64_t end, Body&& body, std::int64_t minPerThread = 1) {
  const std::int64_t n = end - begin;
  if (n <= 0) return;
  const std::int64_t threads = ChunkCount(n, minPerThread);
  if (threads <= 1) {
    body(begin, end);
    return;
  }
#pragma omp parallel for schedule(static, 1) num_threads(int(threads))
  for (std::int64_t t = 0; t < threads; ++t) {
    body(ChunkStart(begin, n, t, threads), ChunkStart(begin, n, t + 1, threads));
  }
}

// ParallelRange for loops that report progress per row: body(first, last, done) calls
// done(y) after finishing row y. report(y) then runs once for every row, in order, on the
// calling thread only: paced by the calling thread's own chunk (the others run alongside
// at about the same speed), the rest after the join. With one thread that is exactly
// after each row. Neither body nor report may throw.
template <class Body, class Report>
void ParallelRows(std::int64_t begin, std::int64_t end, Body&& body, Report&& report, std::int64_t minPerThread = 1) {
  std::int64_t reported = begin;
  const std::int64_t n = end - begin;
  ParallelRange(
      begin, end,
      [&](std::int64_t first, std::int64_t last) {
        const bool caller = first == begin;
        body(first, last, [&, caller, first, last](std::int64_t y) {
          if (!caller) return;
          const std::int64_t upTo = begin + (y + 1 - first) * n / (last - first);
          while (reported < upTo) report(reported++);
        });
      },
      minPerThread);
  while (reported < end) report(reported++);
}

}  // namespace pictavo
