#pragma once
// Deflate-compressed TIFF strips and tiles through zlib: rows inflated one at a time, so
// a strip's size on disk never decides what is allocated, and rows deflated as written.
#include <cstdint>
#include <memory>
#include <string>

#include "imageio/stream.h"

namespace pictavo {

class TTiffInflater {
 public:
  // `data` (one strip or tile) must outlive the inflater.
  TTiffInflater(const std::uint8_t* data, std::size_t size);
  ~TTiffInflater();
  TTiffInflater(const TTiffInflater&) = delete;
  TTiffInflater& operator=(const TTiffInflater&) = delete;

  // Fills `row` with the next `length` bytes; false with `error` set when the data are
  // damaged or end first.
  bool NextRow(std::uint8_t* row, std::size_t length, std::string& error);

 private:
  struct TState;
  std::unique_ptr<TState> s_;
};

class TTiffDeflater {
 public:
  explicit TTiffDeflater(TStream& out);
  ~TTiffDeflater();
  TTiffDeflater(const TTiffDeflater&) = delete;
  TTiffDeflater& operator=(const TTiffDeflater&) = delete;

  // False when the stream took fewer bytes than given.
  bool Add(const std::uint8_t* row, std::size_t length);
  bool Finish();

 private:
  bool Pump(int flush);
  struct TState;
  std::unique_ptr<TState> s_;
  TStream& out_;
};

}  // namespace pictavo
