/*
 * Implements the byte streams: fixed-width integer reads and writes built on ReadExact and
 * WriteExact, a growable memory stream, a read-only span over outside bytes, and a file stream. A
 * regular file of at least 64 KiB opened for reading is mapped, and all its reads, seeks and
 * in-place takes go through a TByteSpanStream over the mapping, with passed pages released in 16
 * MiB steps. Other files, and every file being written, go through a buffered FILE whose position
 * is tracked here. Changed() compares the file's size and modification time with those seen at
 * opening.
 */
#include "imageio/stream.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <limits>
#include <sys/mman.h>
#include <sys/stat.h>

namespace pictavo {

bool TStream::ReadU16LE(std::uint16_t& v) {
  std::uint8_t b[2];
  if (!ReadExact(b, 2)) return false;
  // Little-endian: the first byte is the low one, so bytes 0x34 0x12 give 0x1234.
  v = std::uint16_t(b[0] | (b[1] << 8));
  return true;
}

bool TStream::ReadU32LE(std::uint32_t& v) {
  std::uint8_t b[4];
  if (!ReadExact(b, 4)) return false;
  v = std::uint32_t(b[0]) | (std::uint32_t(b[1]) << 8) | (std::uint32_t(b[2]) << 16) |
      (std::uint32_t(b[3]) << 24);
  return true;
}

bool TStream::ReadU16BE(std::uint16_t& v) {
  std::uint8_t b[2];
  if (!ReadExact(b, 2)) return false;
  v = std::uint16_t((b[0] << 8) | b[1]);
  return true;
}

bool TStream::ReadU32BE(std::uint32_t& v) {
  std::uint8_t b[4];
  if (!ReadExact(b, 4)) return false;
  v = (std::uint32_t(b[0]) << 24) | (std::uint32_t(b[1]) << 16) | (std::uint32_t(b[2]) << 8) |
      std::uint32_t(b[3]);
  return true;
}

bool TStream::WriteU16LE(std::uint16_t v) {
  const std::uint8_t b[2] = {std::uint8_t(v), std::uint8_t(v >> 8)};
  return WriteExact(b, 2);
}

bool TStream::WriteU32LE(std::uint32_t v) {
  const std::uint8_t b[4] = {std::uint8_t(v), std::uint8_t(v >> 8), std::uint8_t(v >> 16),
                             std::uint8_t(v >> 24)};
  return WriteExact(b, 4);
}

std::int64_t TMemoryStream::Read(void* buffer, std::int64_t count) {
  // A position past the end, which Seek allows, reads nothing instead of failing.
  if (count <= 0 || pos_ >= Size()) return 0;
  const std::int64_t n = std::min(count, Size() - pos_);
  std::memcpy(buffer, data_.data() + pos_, std::size_t(n));
  pos_ += n;
  return n;
}

std::int64_t TMemoryStream::Write(const void* buffer, std::int64_t count) {
  if (count <= 0) return 0;
  // Writing past the end grows the vector, and resize fills any gap left by seeking beyond the end
  // with zeros.
  if (pos_ + count > Size()) data_.resize(std::size_t(pos_ + count));
  std::memcpy(data_.data() + pos_, buffer, std::size_t(count));
  pos_ += count;
  return count;
}

namespace {

std::int64_t ModifiedTime(const struct stat& st) {
  // Nanoseconds, so two modifications within the same second still differ.
  return std::int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
}

const std::uint8_t* TakeInPlace(const std::uint8_t* data, std::int64_t size, std::int64_t& pos, std::int64_t count) {
  // A take larger than what remains moves nothing. Comparing count with size - pos avoids
  // overflowing pos + count.
  if (count <= 0 || pos >= size || count > size - pos) return nullptr;
  const std::uint8_t* bytes = data + pos;
  pos += count;
  return bytes;
}

}  // namespace

const std::uint8_t* TMemoryStream::ReadInPlace(std::int64_t count) {
  return TakeInPlace(data_.data(), Size(), pos_, count);
}

// Negative positions clamp to 0. Positions past the end are kept and make reads return nothing.
void TMemoryStream::Seek(std::int64_t position) { pos_ = std::max<std::int64_t>(0, position); }

const std::uint8_t* TByteSpanStream::ReadInPlace(std::int64_t count) {
  return TakeInPlace(data_, size_, pos_, count);
}

std::int64_t TByteSpanStream::Read(void* buffer, std::int64_t count) {
  if (count <= 0 || pos_ >= size_) return 0;
  const std::int64_t n = std::min(count, size_ - pos_);
  std::memcpy(buffer, data_ + pos_, std::size_t(n));
  pos_ += n;
  return n;
}

void TByteSpanStream::Seek(std::int64_t position) { pos_ = std::max<std::int64_t>(0, position); }

TFileStream::TFileStream(const std::string& path, Mode mode) {
  writable_ = mode == fmCreate;
  // The e flag opens the file close-on-exec. w+ empties an existing file.
  f_ = std::fopen(path.c_str(), writable_ ? "w+be" : "rbe");
  if (!f_) throw EStreamError("Cannot open file \"" + path + "\". " + std::strerror(errno));
  struct stat st {};
  // Opening a folder for reading can succeed, so fstat catches it here and the file is closed
  // before throwing.
  if (fstat(fileno(f_), &st) == 0 && S_ISDIR(st.st_mode)) {
    std::fclose(f_);
    f_ = nullptr;
    throw EStreamError("Cannot open file \"" + path + "\". It is a folder.");
  }
  constexpr std::size_t kBufferSize = std::size_t(1) << 16;
  buffer_ = std::make_unique<char[]>(kBufferSize);
  // buffer_ outlives f_ because the destructor closes f_ in its body, before the members are
  // destroyed.
  std::setvbuf(f_, buffer_.get(), _IOFBF, kBufferSize);
  size_ = writable_ ? 0 : std::int64_t(st.st_size);
  // -1 makes Changed() return false for pipes and devices.
  openedModified_ = S_ISREG(st.st_mode) ? ModifiedTime(st) : -1;
  if (!writable_ && S_ISREG(st.st_mode)) MapForReading();
}

// Files below a few pages gain nothing from a mapping.
void TFileStream::MapForReading() {
  constexpr std::int64_t kSmallestMapped = 64 * 1024;
  if (size_ < kSmallestMapped || std::uint64_t(size_) > std::numeric_limits<std::size_t>::max()) return;
  auto map = std::make_unique<TMappedFile>(fileno(f_), std::size_t(size_));
  // When mapping fails, mapped_ stays empty and every call falls back to f_.
  if (!map->Data()) return;
  ::madvise(const_cast<std::uint8_t*>(map->Data()), std::size_t(size_), MADV_SEQUENTIAL);
  mapped_ = std::make_unique<TByteSpanStream>(map->Data(), size_);
  map_ = std::move(map);
}

// The file's pages stay in the system's cache: a pointer from ReadInPlace into them stays
// good and only costs a page fault when it is used again.
void TFileStream::ReleasePassedPages() {
  constexpr std::int64_t kReleaseStep = std::int64_t(16) << 20;
  // Rounded down to a 16 MiB multiple: after reading 40 MiB, pages below 32 MiB are released. The
  // min keeps a seek past the end from going beyond the mapping.
  const std::int64_t upTo = std::min(mapped_->Position(), size_) & ~(kReleaseStep - 1);
  // A reader that went back (a directory at the file's end read first) has its pages
  // handed back again as it passes them.
  if (upTo < released_) released_ = upTo;
  if (upTo == released_) return;
  ::madvise(const_cast<std::uint8_t*>(map_->Data()) + released_, std::size_t(upTo - released_), MADV_DONTNEED);
  released_ = upTo;
}

TFileStream::~TFileStream() {
  if (f_) std::fclose(f_);
}

// Bytes handed out earlier are checked by the caller through Changed(); a damaged map
// hands out no more, so a reader stops at the next take instead of decoding zeros.
const std::uint8_t* TFileStream::ReadInPlace(std::int64_t count) {
  if (!mapped_ || map_->Damaged()) return nullptr;
  const std::uint8_t* bytes = mapped_->ReadInPlace(count);
  ReleasePassedPages();
  return bytes;
}

std::int64_t TFileStream::Read(void* buffer, std::int64_t count) {
  if (mapped_) {
    const std::int64_t n = mapped_->Read(buffer, count);
    ReleasePassedPages();
    // When the map is damaged, bytes copied in this call are discarded, so the file reads as
    // ended.
    return map_->Damaged() ? 0 : n;
  }
  if (count <= 0) return 0;
  const std::int64_t n = std::int64_t(fread_unlocked(buffer, 1, std::size_t(count), f_));
  pos_ += n;
  return n;
}

std::int64_t TFileStream::Write(const void* buffer, std::int64_t count) {
  if (count <= 0 || !writable_) return 0;
  const std::int64_t n = std::int64_t(fwrite_unlocked(buffer, 1, std::size_t(count), f_));
  // A short write marks the stream failed, so Flush and Close report it later.
  if (n != count) failed_ = true;
  pos_ += n;
  size_ = std::max(size_, pos_);
  return n;
}

void TFileStream::Seek(std::int64_t position) {
  if (mapped_) return mapped_->Seek(position);
  std::fseek(f_, long(std::max<std::int64_t>(0, position)), SEEK_SET);
  // pos_ is taken back from ftell, so it matches where the library actually stands.
  pos_ = std::int64_t(std::ftell(f_));
}

std::int64_t TFileStream::Position() const { return mapped_ ? mapped_->Position() : pos_; }

std::int64_t TFileStream::Size() const { return size_; }

bool TFileStream::Flush() {
  if (std::fflush(f_) != 0) failed_ = true;
  // Once a write has failed, Flush keeps returning false even when this flush succeeds.
  return !failed_;
}

bool TFileStream::Close() {
  // A second Close returns the recorded result without closing again.
  if (!f_) return !failed_;
  const bool ok = std::fclose(f_) == 0;
  f_ = nullptr;
  return ok && !failed_;
}

bool TFileStream::Changed() const {
  // Pipes and devices have no size or time that would tell.
  if (writable_ || !f_ || openedModified_ < 0) return false;
  if (map_ && map_->Damaged()) return true;
  struct stat st {};
  // A file whose state can no longer be read counts as changed.
  if (fstat(fileno(f_), &st) != 0) return true;
  return std::int64_t(st.st_size) != size_ || ModifiedTime(st) != openedModified_;
}

// With SIGXFSZ ignored, a write past the limit comes back short, and Write then marks the stream
// failed.
void ReportFileSizeLimitAsWriteError() { std::signal(SIGXFSZ, SIG_IGN); }

}  // namespace pictavo
