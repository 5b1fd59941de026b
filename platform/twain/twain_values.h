#pragma once
// Values as they travel inside TWAIN containers: item sizes by type, FIX32 numbers and
// the movable memory blocks (TW_HANDLE) both sides allocate and free.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "platform/twain/twain_types.h"

namespace pictavo::twain {

// Bytes one item of the given type takes in an array or enumeration; 0 for unknown types.
constexpr std::size_t ItemSize(TW_UINT16 itemType) {
  switch (itemType) {
    case TWTY_INT8: case TWTY_UINT8: return 1;
    case TWTY_INT16: case TWTY_UINT16: case TWTY_BOOL: return 2;
    case TWTY_INT32: case TWTY_UINT32: case TWTY_FIX32: return 4;
    case TWTY_FRAME: return sizeof(TW_FRAME);
    case TWTY_STR32: return sizeof(TW_STR32);
    default: return 0;
  }
}

inline double Fix32ToDouble(TW_FIX32 f) { return f.Whole + f.Frac / 65536.0; }

// value x 65536 rounded half away from zero; the whole part is the upper 16 bits.
inline TW_FIX32 DoubleToFix32(double value) {
  const auto raw = static_cast<std::int32_t>(std::lround(value * 65536.0));
  return TW_FIX32{static_cast<TW_INT16>(raw >> 16), static_cast<TW_UINT16>(raw & 0xffff)};
}

// A FIX32 as the 32-bit item of a one-value, range or enumeration, and back.
inline TW_UINT32 Fix32Bits(TW_FIX32 f) {
  TW_UINT32 bits;
  std::memcpy(&bits, &f, sizeof bits);
  return bits;
}
inline TW_FIX32 Fix32FromBits(TW_UINT32 bits) {
  TW_FIX32 f;
  std::memcpy(&f, &bits, sizeof f);
  return f;
}

// A text into a TW_STR32: at most 33 characters, zero-terminated.
inline void SetStr32(TW_STR32& to, std::string_view text) {
  std::memset(to, 0, sizeof to);
  std::memcpy(to, text.data(), std::min(text.size(), sizeof to - 1));
}

// Movable memory: a handle names a zero-filled block that remembers its length. Blocks
// are limited to 2 GiB, as TWAIN's 32-bit lengths are.
struct TMemoryBlock {
  std::size_t Length;
  alignas(std::max_align_t) unsigned char Data[1];
};

inline TW_HANDLE MemAlloc(std::size_t bytes) {
  if (bytes > (std::size_t(1) << 31)) return nullptr;
  auto* block = static_cast<TMemoryBlock*>(std::calloc(1, offsetof(TMemoryBlock, Data) + bytes + 1));
  if (block) block->Length = bytes;
  return block;
}
inline void* MemLock(TW_HANDLE h) { return h ? static_cast<TMemoryBlock*>(h)->Data : nullptr; }
inline std::size_t MemSize(TW_HANDLE h) { return h ? static_cast<TMemoryBlock*>(h)->Length : 0; }
inline void MemFree(TW_HANDLE h) { std::free(h); }

}  // namespace pictavo::twain
