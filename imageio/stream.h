#pragma once
// Seekable byte streams every codec reads and writes from its current position.
#include <cstdint>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "imageio/mapped_file.h"

namespace pictavo {

// A platform failure (a file that cannot be opened, created or written): it reaches the
// command that started the operation and is shown there with its text.
class EStreamError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class TStream {
 public:
  virtual ~TStream() = default;
  // Reads up to `count` bytes; returns how many were read (fewer only at the end).
  virtual std::int64_t Read(void* buffer, std::int64_t count) = 0;
  // Writes `count` bytes; returns how many were written (fewer means the write failed).
  virtual std::int64_t Write(const void* buffer, std::int64_t count) = 0;
  virtual void Seek(std::int64_t position) = 0;
  virtual std::int64_t Position() const = 0;
  virtual std::int64_t Size() const = 0;

  // The next `count` bytes where the stream holds them in memory, moving past them, so a
  // reader can convert from them without a copy first. The pointer stays valid while the
  // stream lives and nothing is written to it. nullptr, with the position unchanged,
  // where the stream has no such bytes or fewer than `count` remain.
  virtual const std::uint8_t* ReadInPlace(std::int64_t count) {
    (void)count;
    return nullptr;
  }

  std::int64_t Remaining() const { return Size() - Position(); }
  bool ReadExact(void* buffer, std::int64_t count) { return Read(buffer, count) == count; }
  bool WriteExact(const void* buffer, std::int64_t count) { return Write(buffer, count) == count; }
  bool ReadByte(std::uint8_t& b) { return Read(&b, 1) == 1; }
  bool ReadU16LE(std::uint16_t& v);
  bool ReadU32LE(std::uint32_t& v);
  bool ReadU16BE(std::uint16_t& v);
  bool ReadU32BE(std::uint32_t& v);
  bool WriteByte(std::uint8_t b) { return Write(&b, 1) == 1; }
  bool WriteU16LE(std::uint16_t v);
  bool WriteU32LE(std::uint32_t v);
};

// Restores a stream's position when it goes out of scope (format tests leave streams as
// they found them).
class TPositionKeeper {
 public:
  explicit TPositionKeeper(TStream& s) : s_(s), pos_(s.Position()) {}
  ~TPositionKeeper() { s_.Seek(pos_); }
  TPositionKeeper(const TPositionKeeper&) = delete;
  TPositionKeeper& operator=(const TPositionKeeper&) = delete;
 private:
  TStream& s_;
  std::int64_t pos_;
};

class TMemoryStream : public TStream {
 public:
  TMemoryStream() = default;
  explicit TMemoryStream(std::vector<std::uint8_t> data) : data_(std::move(data)) {}
  std::int64_t Read(void* buffer, std::int64_t count) override;
  std::int64_t Write(const void* buffer, std::int64_t count) override;
  const std::uint8_t* ReadInPlace(std::int64_t count) override;
  void Seek(std::int64_t position) override;
  std::int64_t Position() const override { return pos_; }
  std::int64_t Size() const override { return std::int64_t(data_.size()); }
  const std::vector<std::uint8_t>& Data() const { return data_; }
  std::vector<std::uint8_t>& Data() { return data_; }
 private:
  std::vector<std::uint8_t> data_;
  std::int64_t pos_ = 0;
};

// Read-only view of bytes owned elsewhere (fuzz targets, clipboard data).
class TByteSpanStream : public TStream {
 public:
  TByteSpanStream(const std::uint8_t* data, std::int64_t size) : data_(data), size_(size) {}
  std::int64_t Read(void* buffer, std::int64_t count) override;
  std::int64_t Write(const void*, std::int64_t) override { return 0; }
  const std::uint8_t* ReadInPlace(std::int64_t count) override;
  void Seek(std::int64_t position) override;
  std::int64_t Position() const override { return pos_; }
  std::int64_t Size() const override { return size_; }
 private:
  const std::uint8_t* data_;
  std::int64_t size_;
  std::int64_t pos_ = 0;
};

// A write past the process's file-size limit (ulimit -f, which also stands in for a full
// disk) kills the process by default, before a failed save could clean up its temporary
// file. Programs call this once at start so that such a write fails like any other.
void ReportFileSizeLimitAsWriteError();

// A file opened for reading is mapped into memory where the system allows it: readers
// then take their bytes with one copy (or none, through ReadInPlace) instead of two.
// Pages already passed are handed back as reading goes on, so a large file does not
// stay resident beside the image made from it. A file that another program changes or
// cuts short meanwhile reads as ended from then on, and Changed() tells the caller why.
class TFileStream : public TStream {
 public:
  enum Mode { fmOpenRead, fmCreate };
  // Throws EStreamError naming the file when it cannot be opened.
  TFileStream(const std::string& path, Mode mode);
  ~TFileStream() override;
  TFileStream(const TFileStream&) = delete;
  TFileStream& operator=(const TFileStream&) = delete;
  std::int64_t Read(void* buffer, std::int64_t count) override;
  std::int64_t Write(const void* buffer, std::int64_t count) override;
  const std::uint8_t* ReadInPlace(std::int64_t count) override;
  void Seek(std::int64_t position) override;
  std::int64_t Position() const override;
  std::int64_t Size() const override;
  // Flushes buffered data; false when the data could not be written out.
  bool Flush();
  // Flushes and closes; false when anything failed to reach the file.
  bool Close();
  // True when the file being read was written to, replaced in place or cut short since
  // it was opened: what was read may mix old and new bytes, or zeros for lost pages.
  bool Changed() const;
 private:
  void MapForReading();
  void ReleasePassedPages();

  std::FILE* f_ = nullptr;
  // The mapped file and a reader over it; empty when the file is read through f_.
  std::unique_ptr<TMappedFile> map_;
  std::unique_ptr<TByteSpanStream> mapped_;
  std::int64_t released_ = 0;
  // Our own buffer: the C library would otherwise pick a small one whatever size we ask.
  std::unique_ptr<char[]> buffer_;
  // Kept here because asking the C library flushes a writing stream's buffer each time.
  std::int64_t pos_ = 0;
  std::int64_t size_ = 0;
  // When the file being read was last modified, as it was at opening; -1 for what is not
  // a regular file.
  std::int64_t openedModified_ = 0;
  bool writable_ = false;
  bool failed_ = false;
};

}  // namespace pictavo
