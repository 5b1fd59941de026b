/*
 * Spreads indices over threads through a shared atomic counter. Each thread, with the caller's own
 * as slot 0, keeps taking the next index until the counter reaches count. The jthreads join when
 * the vector is destroyed on return.
 */
#include "cli/batch/file_pool.h"

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

namespace pictavo {

void RunFilePool(std::size_t count, std::size_t workers, const std::function<void(std::size_t, std::size_t)>& work) {
  workers = std::clamp<std::size_t>(workers, 1, std::max<std::size_t>(count, 1));
  std::atomic<std::size_t> next{0};
  auto drain = [&](std::size_t slot) {
    for (std::size_t i = next++; i < count; i = next++) work(i, slot);
  };
  std::vector<std::jthread> threads;
  threads.reserve(workers - 1);
  for (std::size_t slot = 1; slot < workers; ++slot) threads.emplace_back(drain, slot);
  drain(0);
}

}  // namespace pictavo
