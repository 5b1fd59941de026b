/*
 * Asks the kernel to back the 2 MiB-aligned middle of a buffer with huge pages, and does nothing
 * where MADV_HUGEPAGE is not defined.
 */
#include "imageio/pixel_buffer.h"

#include <sys/mman.h>

namespace pictavo {

void AdviseHugePages([[maybe_unused]] std::uint8_t* block, [[maybe_unused]] std::size_t size) {
#ifdef MADV_HUGEPAGE
  constexpr std::uintptr_t kHugePage = std::uintptr_t(1) << 21;
  // The start is rounded up and the end rounded down to 2 MiB. A block at 0x1000 of 4 MiB gives
  // 0x200000 to 0x400000, and a block holding no whole aligned page is left alone.
  const std::uintptr_t from = (reinterpret_cast<std::uintptr_t>(block) + kHugePage - 1) & ~(kHugePage - 1);
  const std::uintptr_t to = (reinterpret_cast<std::uintptr_t>(block) + size) & ~(kHugePage - 1);
  if (to > from) ::madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
#endif
}

}  // namespace pictavo
