#include "imageio/stream.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <sys/stat.h>

namespace pictavo {

bool TStream::ReadU16LE(std::uint16_t& v) {
  std::uint8_t b[2];
  if (!ReadExact(b, 2)) return false;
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
  if (count <= 0 || pos_ >= Size()) return 0;
  const std::int64_t n = std::min(count, Size() - pos_);
  std::memcpy(buffer, data_.data() + pos_, std::size_t(n));
  pos_ += n;
  return n;
}

std::int64_t TMemoryStream::Write(const void* buffer, std::int64_t count) {
  if (count <= 0) return 0;
  if (pos_ + count > Size()) data_.resize(std::size_t(pos_ + count));
  std::memcpy(data_.data() + pos_, buffer, std::size_t(count));
  pos_ += count;
  return count;
}

void TMemoryStream::Seek(std::int64_t position) { pos_ = std::max<std::int64_t>(0, position); }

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
  f_ = std::fopen(path.c_str(), writable_ ? "w+be" : "rbe");
  if (!f_) throw EStreamError("Cannot open file \"" + path + "\". " + std::strerror(errno));
  struct stat st {};
  if (fstat(fileno(f_), &st) == 0 && S_ISDIR(st.st_mode)) {
    std::fclose(f_);
    f_ = nullptr;
    throw EStreamError("Cannot open file \"" + path + "\". It is a folder.");
  }
  constexpr std::size_t kBufferSize = std::size_t(1) << 16;
  buffer_ = std::make_unique<char[]>(kBufferSize);
  std::setvbuf(f_, buffer_.get(), _IOFBF, kBufferSize);
  size_ = writable_ ? 0 : std::int64_t(st.st_size);
}

TFileStream::~TFileStream() {
  if (f_) std::fclose(f_);
}

std::int64_t TFileStream::Read(void* buffer, std::int64_t count) {
  if (count <= 0) return 0;
  const std::int64_t n = std::int64_t(fread_unlocked(buffer, 1, std::size_t(count), f_));
  pos_ += n;
  return n;
}

std::int64_t TFileStream::Write(const void* buffer, std::int64_t count) {
  if (count <= 0 || !writable_) return 0;
  const std::int64_t n = std::int64_t(fwrite_unlocked(buffer, 1, std::size_t(count), f_));
  if (n != count) failed_ = true;
  pos_ += n;
  size_ = std::max(size_, pos_);
  return n;
}

void TFileStream::Seek(std::int64_t position) {
  std::fseek(f_, long(std::max<std::int64_t>(0, position)), SEEK_SET);
  pos_ = std::int64_t(std::ftell(f_));
}

std::int64_t TFileStream::Position() const { return pos_; }

std::int64_t TFileStream::Size() const { return size_; }

bool TFileStream::Flush() {
  if (std::fflush(f_) != 0) failed_ = true;
  return !failed_;
}

bool TFileStream::Close() {
  if (!f_) return !failed_;
  const bool ok = std::fclose(f_) == 0;
  f_ = nullptr;
  return ok && !failed_;
}

void ReportFileSizeLimitAsWriteError() { std::signal(SIGXFSZ, SIG_IGN); }

}  // namespace pictavo
