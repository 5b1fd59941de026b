#pragma once
// The two lists a parameters record owns: JPEG marker segments kept between a read and
// a write, and IPTC datasets.
#include <cstdint>
#include <vector>

namespace pictavo {

using TBytes = std::vector<std::uint8_t>;

class TMarkerList {
 public:
  int MarkerCount() const { return int(entries_.size()); }
  std::uint8_t MarkerCode(int i) const { return entries_[std::size_t(i)].Code; }
  const std::uint8_t* MarkerData(int i) const { return entries_[std::size_t(i)].Data.data(); }
  std::uint16_t MarkerLength(int i) const { return std::uint16_t(entries_[std::size_t(i)].Data.size()); }
  int IndexOfMarker(std::uint8_t code) const;
  // Payloads are cut to 65535 bytes: a marker segment cannot hold more.
  void AddMarker(std::uint8_t code, const std::uint8_t* data, std::size_t length);
  void SetMarker(int i, std::uint8_t code, std::size_t length, const std::uint8_t* data);
  void ClearMarkers() { entries_.clear(); }
  void AssignMarkers(const TMarkerList* other);

 private:
  struct Entry {
    std::uint8_t Code;
    TBytes Data;
  };
  std::vector<Entry> entries_;
};

class TIptcList {
 public:
  struct Item {
    std::int32_t Record;
    std::int32_t Dataset;
    TBytes Data;
  };
  int Count() const { return int(items_.size()); }
  const Item& operator[](int i) const { return items_[std::size_t(i)]; }
  void AddIptcItem(std::int32_t record, std::int32_t dataset, std::size_t length, const std::uint8_t* data);
  void ClearIptc();
  void AssignIptc(const TIptcList* other);
  bool UserChanged = false;

  // Replaces the items without counting as a user change (what a decoder does).
  void SetDecoded(std::vector<Item> items);

 private:
  std::vector<Item> items_;
};

}  // namespace pictavo
