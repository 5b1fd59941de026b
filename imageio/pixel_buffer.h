#pragma once
// A zero-filled byte block for raster storage. Allocated with calloc, so a large block
// arrives as fresh zero pages from the system instead of being cleared byte by byte:
// a reader that then writes every pixel touches each page once, not twice. Large blocks
// ask for huge pages: a photo-sized raster then costs a few dozen page faults instead of
// tens of thousands.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

namespace pictavo {

// Asks the system to back the whole 2 MiB pages inside the block with huge pages; a hint
// that changes nothing where there are none to give.
void AdviseHugePages(std::uint8_t* block, std::size_t size);

class TPixelBuffer {
 public:
  TPixelBuffer() = default;
  TPixelBuffer(const TPixelBuffer& other) { CopyFrom(other); }
  TPixelBuffer(TPixelBuffer&& other) noexcept
      : data_(std::exchange(other.data_, nullptr)), size_(std::exchange(other.size_, 0)) {}
  TPixelBuffer& operator=(const TPixelBuffer& other) {
    if (this != &other) CopyFrom(other);
    return *this;
  }
  TPixelBuffer& operator=(TPixelBuffer&& other) noexcept {
    std::swap(data_, other.data_);
    std::swap(size_, other.size_);
    return *this;
  }
  ~TPixelBuffer() { std::free(data_); }

  // Replaces the content with `size` zero bytes; throws std::bad_alloc when the system
  // has no room.
  void Reset(std::size_t size) {
    std::uint8_t* fresh = nullptr;
    if (size) {
      fresh = static_cast<std::uint8_t*>(std::calloc(size, 1));
      if (!fresh) throw std::bad_alloc();
      AdviseHugePages(fresh, size);
    }
    std::free(data_);
    data_ = fresh;
    size_ = size;
  }
  void Fill(std::uint8_t value) {
    if (size_) std::memset(data_, value, size_);
  }
  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  std::uint8_t* data() { return data_; }
  const std::uint8_t* data() const { return data_; }

 private:
  void CopyFrom(const TPixelBuffer& other) {
    std::uint8_t* fresh = nullptr;
    if (other.size_) {
      fresh = static_cast<std::uint8_t*>(std::malloc(other.size_));
      if (!fresh) throw std::bad_alloc();
      AdviseHugePages(fresh, other.size_);
      std::memcpy(fresh, other.data_, other.size_);
    }
    std::free(data_);
    data_ = fresh;
    size_ = other.size_;
  }
  std::uint8_t* data_ = nullptr;
  std::size_t size_ = 0;
};

}  // namespace pictavo
