#pragma once
// A read-only mapping of a whole file that survives the file being shortened under it.
#include <cstddef>
#include <cstdint>

namespace pictavo {

// Another program may cut a file short while we read it (a download or copy still being
// written, a file replaced on a network share). Touching a mapped page past the new end
// would kill the process with SIGBUS; instead a process-wide handler puts zero-filled
// memory over the mapping from the lost page on and marks the mapping as damaged, so
// reading carries on over zeros and the caller reports the failure by asking Damaged().
// Faults anywhere else go on to the handler that was there before, or kill as before.
class TMappedFile {
 public:
  // Maps `size` bytes of the open file `fd`; Data() is null where the system refuses,
  // or when too many files are mapped at once (the caller then reads the file instead).
  TMappedFile(int fd, std::size_t size);
  ~TMappedFile();
  TMappedFile(const TMappedFile&) = delete;
  TMappedFile& operator=(const TMappedFile&) = delete;

  const std::uint8_t* Data() const { return data_; }
  std::size_t Size() const { return size_; }
  // True once a page of the mapping could not be read because the file had shrunk.
  bool Damaged() const;

 private:
  const std::uint8_t* data_ = nullptr;
  std::size_t size_ = 0;
  int slot_ = -1;
};

}  // namespace pictavo
