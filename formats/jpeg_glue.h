#pragma once
// The layer between libjpeg and our streams and progress links, shared by the JPEG codec
// and the JPEG-compressed TIFF images: library errors become EJpegError after the abort
// flag is set with the library's reason, warnings are counted, and data moves through
// 64 KiB buffers on a TStream. libjpeg's memory requests go to the heap (malloc).
#include <cstddef>
#include <cstdint>
#include <cstdio>  // jpeglib.h needs FILE and size_t declared first
#include <memory>

#include <jpeglib.h>

#include "formats/jpeg.h"
#include "imageio/progress.h"
#include "imageio/stream.h"

namespace pictavo {

constexpr std::size_t kJpegStreamBufferSize = 65536;

// The error manager of one decode or encode. error_exit sets the abort flag (the reason
// carries the library's own message) and throws EJpegError("JPeg corrupted file").
class TJpegErrors : public jpeg_error_mgr {
 public:
  explicit TJpegErrors(TIOProgress& progress);
  TJpegErrors(const TJpegErrors&) = delete;
  TJpegErrors& operator=(const TJpegErrors&) = delete;

  TIOProgress& Progress;
  int WarningCount = 0;
  // Message code of the last warning (0 while there was none).
  int LastWarningCode = 0;
  // The entropy decoder ran out of data and filled the rest of a segment with zeros.
  bool DataRanOut = false;
};

// Reads the stream from its current position in 64 KiB blocks. At the stream's end it
// offers an end-of-image marker, as libjpeg expects; HitEnd tells that this happened.
class TJpegSource : public jpeg_source_mgr {
 public:
  TJpegSource(TStream& stream, TIOProgress& progress);
  TJpegSource(const TJpegSource&) = delete;
  TJpegSource& operator=(const TJpegSource&) = delete;
  void Attach(j_decompress_ptr info) { info->src = this; }

  TStream& Stream;
  TIOProgress& Progress;
  bool StartOfFile = true;
  bool HitEnd = false;
  std::unique_ptr<JOCTET[]> Buffer;
};

// Writes to the stream at its current position in 64 KiB blocks; a short write sets the
// abort flag and encoding goes on.
class TJpegDestination : public jpeg_destination_mgr {
 public:
  TJpegDestination(TStream& stream, TIOProgress& progress);
  TJpegDestination(const TJpegDestination&) = delete;
  TJpegDestination& operator=(const TJpegDestination&) = delete;
  void Attach(j_compress_ptr info) { info->dest = this; }

  TStream& Stream;
  TIOProgress& Progress;
  std::unique_ptr<JOCTET[]> Buffer;
};

// A decompressor with its error manager, destroyed with the object (also after a
// library error, which leaves it in any state).
class TJpegDecompressor {
 public:
  explicit TJpegDecompressor(TIOProgress& progress);
  ~TJpegDecompressor();
  TJpegDecompressor(const TJpegDecompressor&) = delete;
  TJpegDecompressor& operator=(const TJpegDecompressor&) = delete;

  TJpegErrors Errors;
  jpeg_decompress_struct Info{};
  jpeg_progress_mgr ScanLimit{};
};

// jpeg_start_decompress with the decoder's memory bounded by what the declared image
// needs; call it after jpeg_read_header.
void StartDecompressWithinLimits(jpeg_decompress_struct& info);

class TJpegCompressor {
 public:
  explicit TJpegCompressor(TIOProgress& progress);
  ~TJpegCompressor();
  TJpegCompressor(const TJpegCompressor&) = delete;
  TJpegCompressor& operator=(const TJpegCompressor&) = delete;

  TJpegErrors Errors;
  jpeg_compress_struct Info{};
};

}  // namespace pictavo
