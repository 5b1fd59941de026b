#pragma once
// Runs independent pieces of work (one per file) on a few threads: each takes the next
// piece when it is free, so a slow file does not hold up the others.
#include <cstddef>
#include <functional>

namespace pictavo {

// Calls work(index, slot) once for every index in [0, count) on up to `workers` threads;
// slot (0 to workers-1) names the thread, so callers can keep per-thread state.
// `work` must not throw.
void RunFilePool(std::size_t count, std::size_t workers, const std::function<void(std::size_t, std::size_t)>& work);

}  // namespace pictavo
