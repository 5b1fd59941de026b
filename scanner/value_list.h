#pragma once
// A capability's values as the application keeps them: the items a source offers, a
// range, the current value, and flags saying which of the three the caller changed since
// the capabilities were read (only those are sent back).
#include <cstdint>
#include <vector>

namespace pictavo {

template <class T>
class TValueList {
 public:
  struct TRange {
    T Min{}, Max{}, Step{};
  };

  std::size_t Count() const { return items_.size(); }
  T Item(std::size_t i) const { return items_.at(i); }
  const std::vector<T>& Items() const { return items_; }
  void SetItems(std::vector<T> items) {
    items_ = std::move(items);
    ItemsChanged = true;
  }
  void Add(T item) {
    items_.push_back(item);
    ItemsChanged = true;
  }

  const TRange& Range() const { return range_; }
  void SetRange(T min, T max, T step) {
    range_ = {min, max, step};
    RangeChanged = true;
  }

  T Current() const { return current_; }
  void SetCurrent(T value) {
    current_ = value;
    CurrentChanged = true;
  }
  // The index of the current value among the items; 0 when it is not one of them.
  std::uint32_t CurrentIndex() const {
    for (std::size_t i = 0; i < items_.size(); ++i)
      if (items_[i] == current_) return std::uint32_t(i);
    return 0;
  }

  void Clear() { *this = TValueList{}; }
  void ClearFlags() { ItemsChanged = RangeChanged = CurrentChanged = false; }

  bool ItemsChanged = false;
  bool RangeChanged = false;
  bool CurrentChanged = false;

 private:
  std::vector<T> items_;
  TRange range_;
  T current_{};
};

using TIntegerList = TValueList<std::int32_t>;
using TDoubleList = TValueList<double>;

}  // namespace pictavo
