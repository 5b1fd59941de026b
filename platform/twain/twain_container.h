#pragma once
// The four container kinds a capability travels in, read from and written to their
// memory blocks in one place for both sides of the protocol. Reading trusts nothing:
// counts are checked against the block's length and an enumeration's current index
// against its count.
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/twain/twain_values.h"

namespace pictavo::twain {

struct TContainer {
  TW_UINT16 ConType = TWON_ONEVALUE;
  TW_UINT16 ItemType = TWTY_UINT16;
  std::vector<TW_UINT32> Items;  // the one value, or the array's or enumeration's items
  TW_UINT32 CurrentIndex = 0, DefaultIndex = 0;
  TW_UINT32 Min = 0, Max = 0, Step = 0, Default = 0, Current = 0;  // a range
};

namespace container_detail {

// Where the item list starts and whether the kind has a count, by container kind.
struct TLayout {
  TW_UINT16 ConType;
  std::size_t Header;
};
inline constexpr TLayout kListLayouts[] = {
    {TWON_ARRAY, offsetof(TW_ARRAY, ItemList)},
    {TWON_ENUMERATION, offsetof(TW_ENUMERATION, ItemList)},
};

inline TW_UINT32 LoadItem(const unsigned char* p, std::size_t size) {
  switch (size) {
    case 1: return *p;
    case 2: { TW_UINT16 v; std::memcpy(&v, p, 2); return v; }
    default: { TW_UINT32 v; std::memcpy(&v, p, 4); return v; }
  }
}
inline void StoreItem(unsigned char* p, std::size_t size, TW_UINT32 v) {
  if (size == 1) *p = static_cast<unsigned char>(v);
  else if (size == 2) { const auto s = static_cast<TW_UINT16>(v); std::memcpy(p, &s, 2); }
  else std::memcpy(p, &v, 4);
}
inline std::size_t ListHeader(TW_UINT16 conType) {
  for (const TLayout& l : kListLayouts)
    if (l.ConType == conType) return l.Header;
  return 0;
}

}  // namespace container_detail

// Items wider than 32 bits (frames, strings) are not read: false, as for unknown kinds.
inline bool ReadContainer(TW_UINT16 conType, TW_HANDLE handle, TContainer& out) {
  using namespace container_detail;
  const auto* base = static_cast<const unsigned char*>(MemLock(handle));
  const std::uint64_t length = MemSize(handle);
  if (!base) return false;
  out = TContainer{};
  out.ConType = conType;
  if (conType == TWON_ONEVALUE || conType == TWON_RANGE) {
    if (length < (conType == TWON_ONEVALUE ? sizeof(TW_ONEVALUE) : sizeof(TW_RANGE))) return false;
    if (conType == TWON_ONEVALUE) {
      TW_ONEVALUE v;
      std::memcpy(&v, base, sizeof v);
      out.ItemType = v.ItemType;
      out.Items = {v.Item};
    } else {
      TW_RANGE r;
      std::memcpy(&r, base, sizeof r);
      out.ItemType = r.ItemType;
      out.Min = r.MinValue, out.Max = r.MaxValue, out.Step = r.StepSize;
      out.Default = r.DefaultValue, out.Current = r.CurrentValue;
    }
    return ItemSize(out.ItemType) != 0 && ItemSize(out.ItemType) <= 4;
  }
  const std::size_t header = ListHeader(conType);
  if (header == 0 || length < header) return false;
  TW_UINT32 count;
  std::memcpy(&out.ItemType, base, sizeof out.ItemType);
  std::memcpy(&count, base + offsetof(TW_ARRAY, NumItems), sizeof count);
  const std::size_t size = ItemSize(out.ItemType);
  if (size == 0 || size > 4 || header + std::uint64_t(count) * size > length) return false;
  if (conType == TWON_ENUMERATION) {
    std::memcpy(&out.CurrentIndex, base + offsetof(TW_ENUMERATION, CurrentIndex), 4);
    std::memcpy(&out.DefaultIndex, base + offsetof(TW_ENUMERATION, DefaultIndex), 4);
    if (out.CurrentIndex >= count) return false;
  }
  out.Items.resize(count);
  for (TW_UINT32 i = 0; i < count; ++i) out.Items[i] = LoadItem(base + header + std::size_t(i) * size, size);
  return true;
}

// A new block holding the container; nullptr for unknown kinds or types.
inline TW_HANDLE WriteContainer(const TContainer& c) {
  using namespace container_detail;
  const std::size_t size = ItemSize(c.ItemType);
  if (size == 0 || size > 4) return nullptr;
  if (c.ConType == TWON_ONEVALUE || c.ConType == TWON_RANGE) {
    const bool one = c.ConType == TWON_ONEVALUE;
    TW_HANDLE h = MemAlloc(one ? sizeof(TW_ONEVALUE) : sizeof(TW_RANGE));
    if (!h) return nullptr;
    if (one) {
      const TW_ONEVALUE v{c.ItemType, c.Items.empty() ? 0 : c.Items[0]};
      std::memcpy(MemLock(h), &v, sizeof v);
    } else {
      const TW_RANGE r{c.ItemType, c.Min, c.Max, c.Step, c.Default, c.Current};
      std::memcpy(MemLock(h), &r, sizeof r);
    }
    return h;
  }
  const std::size_t header = ListHeader(c.ConType);
  if (header == 0) return nullptr;
  TW_HANDLE h = MemAlloc(header + c.Items.size() * size);
  if (!h) return nullptr;
  auto* base = static_cast<unsigned char*>(MemLock(h));
  const auto count = static_cast<TW_UINT32>(c.Items.size());
  std::memcpy(base, &c.ItemType, sizeof c.ItemType);
  std::memcpy(base + offsetof(TW_ARRAY, NumItems), &count, sizeof count);
  if (c.ConType == TWON_ENUMERATION) {
    std::memcpy(base + offsetof(TW_ENUMERATION, CurrentIndex), &c.CurrentIndex, 4);
    std::memcpy(base + offsetof(TW_ENUMERATION, DefaultIndex), &c.DefaultIndex, 4);
  }
  for (std::size_t i = 0; i < c.Items.size(); ++i) StoreItem(base + header + i * size, size, c.Items[i]);
  return h;
}

// The value a container holds as its current one: the one value, the enumeration's item
// at its current index, the range's current value. False for arrays.
inline bool CurrentItem(const TContainer& c, TW_UINT32& item) {
  if (c.ConType == TWON_RANGE) item = c.Current;
  else if (c.ConType == TWON_ONEVALUE && !c.Items.empty()) item = c.Items[0];
  else if (c.ConType == TWON_ENUMERATION && c.CurrentIndex < c.Items.size()) item = c.Items[c.CurrentIndex];
  else return false;
  return true;
}

// Item bits to a number by item type (FIX32 as whole + fraction / 65536) and back.
inline double ItemNumber(TW_UINT16 itemType, TW_UINT32 bits) {
  switch (itemType) {
    case TWTY_INT8: return static_cast<std::int8_t>(bits);
    case TWTY_INT16: return static_cast<std::int16_t>(bits);
    case TWTY_INT32: return static_cast<std::int32_t>(bits);
    case TWTY_FIX32: return Fix32ToDouble(Fix32FromBits(bits));
    default: return bits;
  }
}
inline TW_UINT32 ItemBits(TW_UINT16 itemType, double number) {
  if (itemType == TWTY_FIX32) return Fix32Bits(DoubleToFix32(number));
  return static_cast<TW_UINT32>(static_cast<std::int64_t>(std::llround(number)));
}

}  // namespace pictavo::twain
