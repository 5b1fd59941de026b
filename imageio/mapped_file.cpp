#include "imageio/mapped_file.h"

#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <mutex>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace pictavo {

namespace {

// The signal handler may run on any thread at any moment, so the live mappings are a
// fixed table of atomics: no lock, no allocation. A slot is valid while Begin is set.
struct TSlot {
  std::atomic<bool> Used{false};
  std::atomic<std::uintptr_t> Begin{0};
  std::atomic<std::uintptr_t> End{0};
  std::atomic<bool> Damaged{false};
};
static_assert(std::atomic<std::uintptr_t>::is_always_lock_free && std::atomic<bool>::is_always_lock_free);

// More files than this mapped at once are read without a mapping.
constexpr int kSlots = 64;
std::array<TSlot, kSlots> gSlots;
struct sigaction gPrevious {};
std::uintptr_t gPageSize = 4096;
std::once_flag gInstalled;

// Straight to the kernel: a sanitizer's wrapper around mmap is no place for a handler.
bool MapZerosOver(std::uintptr_t from, std::uintptr_t to) {
  const long r = ::syscall(SYS_mmap, from, to - from, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0);
  return r != -1;
}

// Covers the rest of our mapping from the lost page on: the file ends before it, so every
// later page would fault too.
bool CoverLostPages(std::uintptr_t address) {
  for (TSlot& s : gSlots) {
    const std::uintptr_t begin = s.Begin.load(std::memory_order_acquire);
    if (begin == 0 || address < begin) continue;
    const std::uintptr_t end = s.End.load(std::memory_order_acquire);
    if (address >= end) continue;
    s.Damaged.store(true, std::memory_order_release);
    return MapZerosOver(address & ~(gPageSize - 1), end);
  }
  return false;
}

void PassOn(int signal, siginfo_t* info, void* context) {
  if (gPrevious.sa_flags & SA_SIGINFO) {
    gPrevious.sa_sigaction(signal, info, context);
  } else if (gPrevious.sa_handler != SIG_DFL && gPrevious.sa_handler != SIG_IGN) {
    gPrevious.sa_handler(signal);
  } else if (gPrevious.sa_handler == SIG_DFL) {
    // Die as the process would have without us: a fault repeats when the handler
    // returns, a signal sent by someone is sent again.
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    ::sigaction(signal, &fallback, nullptr);
    if (info->si_code <= 0) ::raise(signal);
  }
}

void OnBusError(int signal, siginfo_t* info, void* context) {
  const int savedErrno = errno;
  // si_code > 0: raised by the kernel for a memory access, not sent by a process.
  const bool ours = info->si_code > 0 && CoverLostPages(reinterpret_cast<std::uintptr_t>(info->si_addr));
  errno = savedErrno;
  if (!ours) PassOn(signal, info, context);
}

void InstallHandler() {
  gPageSize = std::uintptr_t(::sysconf(_SC_PAGESIZE));
  struct sigaction action {};
  action.sa_sigaction = OnBusError;
  action.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_RESTART;
  sigemptyset(&action.sa_mask);
  // The previous handler is known before ours can run and pass faults on to it.
  ::sigaction(SIGBUS, nullptr, &gPrevious);
  ::sigaction(SIGBUS, &action, nullptr);
}

int TakeSlot(std::uintptr_t begin, std::uintptr_t end) {
  for (int i = 0; i < kSlots; ++i) {
    bool free = false;
    if (!gSlots[i].Used.compare_exchange_strong(free, true, std::memory_order_acq_rel)) continue;
    gSlots[i].Damaged.store(false, std::memory_order_relaxed);
    gSlots[i].End.store(end, std::memory_order_relaxed);
    gSlots[i].Begin.store(begin, std::memory_order_release);
    return i;
  }
  return -1;
}

void ReleaseSlot(int i) {
  gSlots[i].Begin.store(0, std::memory_order_release);
  gSlots[i].End.store(0, std::memory_order_relaxed);
  gSlots[i].Used.store(false, std::memory_order_release);
}

}  // namespace

TMappedFile::TMappedFile(int fd, std::size_t size) {
  if (size == 0) return;
  std::call_once(gInstalled, InstallHandler);
  void* map = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
  if (map == MAP_FAILED) return;
  const auto begin = reinterpret_cast<std::uintptr_t>(map);
  slot_ = TakeSlot(begin, begin + size);
  if (slot_ < 0) {
    ::munmap(map, size);
    return;
  }
  data_ = static_cast<const std::uint8_t*>(map);
  size_ = size;
}

TMappedFile::~TMappedFile() {
  if (!data_) return;
  ReleaseSlot(slot_);
  ::munmap(const_cast<std::uint8_t*>(data_), size_);
}

bool TMappedFile::Damaged() const {
  return slot_ >= 0 && gSlots[std::size_t(slot_)].Damaged.load(std::memory_order_acquire);
}

}  // namespace pictavo
