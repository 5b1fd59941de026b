/*
 * Wraps zlib for TIFF data. TTiffInflater holds one strip's compressed bytes and hands them back
 * as rows of the requested length. TTiffDeflater compresses rows as they arrive and writes the
 * output to a stream through a 16 KB buffer. Each Add may write, and one Finish must follow the
 * last Add to flush what is left.
 */
#include "formats/tiff_deflate.h"

#include <zlib.h>

#include <limits>

namespace pictavo {

struct TTiffInflater::TState {
  z_stream Z{};
  bool Ready = false;
  bool Ended = false;
};

TTiffInflater::TTiffInflater(const std::uint8_t* data, std::size_t size) : s_(std::make_unique<TState>()) {
  s_->Z.next_in = const_cast<Bytef*>(data);
  // A strip larger than zlib's counter is cut there; the rows it can hold still decode.
  s_->Z.avail_in = uInt(std::min<std::size_t>(size, std::numeric_limits<uInt>::max()));
  // Ready gates both inflateEnd in the destructor and every NextRow call.
  s_->Ready = inflateInit(&s_->Z) == Z_OK;
}

TTiffInflater::~TTiffInflater() {
  if (s_->Ready) inflateEnd(&s_->Z);
}

bool TTiffInflater::NextRow(std::uint8_t* row, std::size_t length, std::string& error) {
  if (!s_->Ready) {
    error = "the Deflate decoder could not start";
    return false;
  }
  z_stream& z = s_->Z;
  z.next_out = row;
  z.avail_out = uInt(length);
  while (z.avail_out > 0) {
    // Once the stream has ended, a row that still wants bytes can never be filled.
    if (s_->Ended) {
      error = "Deflate data end inside a row";
      return false;
    }
    const int rc = inflate(&z, Z_NO_FLUSH);
    if (rc == Z_STREAM_END) {
      s_->Ended = true;
    } else if (rc != Z_OK && rc != Z_BUF_ERROR) {
      error = "damaged Deflate data";
      return false;
    } else if (rc == Z_BUF_ERROR || (z.avail_in == 0 && z.avail_out > 0)) {
      // No progress is possible: the input is used up.
      error = "Deflate data end inside a row";
      return false;
    }
  }
  return true;
}

struct TTiffDeflater::TState {
  z_stream Z{};
  bool Ready = false;
  unsigned char Buffer[16384];
};

TTiffDeflater::TTiffDeflater(TStream& out) : s_(std::make_unique<TState>()), out_(out) {
  s_->Ready = deflateInit(&s_->Z, Z_DEFAULT_COMPRESSION) == Z_OK;
}

TTiffDeflater::~TTiffDeflater() {
  if (s_->Ready) deflateEnd(&s_->Z);
}

bool TTiffDeflater::Pump(int flush) {
  z_stream& z = s_->Z;
  int rc = Z_OK;
  do {
    z.next_out = s_->Buffer;
    z.avail_out = sizeof s_->Buffer;
    rc = deflate(&z, flush);
    if (rc == Z_STREAM_ERROR) return false;
    const std::int64_t produced = std::int64_t(sizeof s_->Buffer - z.avail_out);
    if (produced > 0 && !out_.WriteExact(s_->Buffer, produced)) return false;
  } while (z.avail_out == 0 || (flush == Z_FINISH && rc != Z_STREAM_END));
  return true;
}

bool TTiffDeflater::Add(const std::uint8_t* row, std::size_t length) {
  if (!s_->Ready) return false;
  s_->Z.next_in = const_cast<Bytef*>(row);
  s_->Z.avail_in = uInt(length);
  return Pump(Z_NO_FLUSH);
}

bool TTiffDeflater::Finish() { return s_->Ready && Pump(Z_FINISH); }

}  // namespace pictavo
