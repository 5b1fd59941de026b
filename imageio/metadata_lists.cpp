/*
 * Holds marker segments and IPTC datasets as owned byte copies; a null data pointer stores that
 * many zero bytes instead. Marker payloads are cut to 65535 bytes, while IPTC payloads are kept
 * whole. Each IPTC edit sets UserChanged, except SetDecoded, which clears it.
 */
#include "imageio/metadata_lists.h"

#include <algorithm>

namespace pictavo {

namespace {
TBytes CopyPayload(const std::uint8_t* data, std::size_t length) {
  length = std::min<std::size_t>(length, 65535);
  return data ? TBytes(data, data + length) : TBytes(length, 0);
}
}  // namespace

int TMarkerList::IndexOfMarker(std::uint8_t code) const {
  for (std::size_t i = 0; i < entries_.size(); ++i)
    if (entries_[i].Code == code) return int(i);
  return -1;
}

void TMarkerList::AddMarker(std::uint8_t code, const std::uint8_t* data, std::size_t length) {
  entries_.push_back({code, CopyPayload(data, length)});
}

void TMarkerList::SetMarker(int i, std::uint8_t code, std::size_t length, const std::uint8_t* data) {
  // An index out of range is ignored rather than appended.
  if (i < 0 || i >= MarkerCount()) return;
  entries_[std::size_t(i)] = {code, CopyPayload(data, length)};
}

void TMarkerList::AssignMarkers(const TMarkerList* other) {
  // A null list or the list itself changes nothing.
  if (!other || other == this) return;
  entries_ = other->entries_;
}

void TIptcList::AddIptcItem(std::int32_t record, std::int32_t dataset, std::size_t length,
                            const std::uint8_t* data) {
  items_.push_back({record, dataset, data ? TBytes(data, data + length) : TBytes(length, 0)});
  UserChanged = true;
}

void TIptcList::ClearIptc() {
  items_.clear();
  UserChanged = true;
}

void TIptcList::AssignIptc(const TIptcList* other) {
  if (!other) return;
  // Assigning the list to itself keeps the items but still counts as a user change.
  if (other != this) items_ = other->items_;
  UserChanged = true;
}

void TIptcList::SetDecoded(std::vector<Item> items) {
  items_ = std::move(items);
  UserChanged = false;
}

}  // namespace pictavo
