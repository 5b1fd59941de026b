#include "formats/jpeg_glue.h"

#include <string>

#include <jerror.h>

namespace pictavo {

namespace {

TJpegErrors& ErrorsOf(j_common_ptr info) { return *static_cast<TJpegErrors*>(info->err); }

[[noreturn]] void ErrorExit(j_common_ptr info) {
  char text[JMSG_LENGTH_MAX] = {};
  (*info->err->format_message)(info, text);
  ErrorsOf(info).Progress.Fail(std::string("JPeg corrupted file (") + text + ")");
  throw EJpegError("JPeg corrupted file");
}

void EmitMessage(j_common_ptr info, int level) {
  if (level != -1) return;
  TJpegErrors& errors = ErrorsOf(info);
  ++errors.WarningCount;
  errors.LastWarningCode = errors.msg_code;
  if (errors.msg_code == JWRN_HIT_MARKER) errors.DataRanOut = true;
}

// The library's messages are never shown; the reason of a failure carries the one that
// matters.
void OutputMessage(j_common_ptr) {}

void ResetErrors(j_common_ptr info) {
  TJpegErrors& errors = ErrorsOf(info);
  errors.WarningCount = 0;
  errors.LastWarningCode = 0;
  errors.DataRanOut = false;
  errors.num_warnings = 0;
  errors.msg_code = 0;
}

TJpegSource& SourceOf(j_decompress_ptr info) { return *static_cast<TJpegSource*>(info->src); }

void InitSource(j_decompress_ptr info) { SourceOf(info).StartOfFile = true; }

boolean FillInputBuffer(j_decompress_ptr info) {
  TJpegSource& src = SourceOf(info);
  std::int64_t got = src.Stream.Read(src.Buffer.get(), std::int64_t(kJpegStreamBufferSize));
  if (got <= 0) {
    if (src.StartOfFile) src.Progress.Fail("the stream holds no JPEG data");
    WARNMS(info, JWRN_JPEG_EOF);
    src.HitEnd = true;
    src.Buffer[0] = JOCTET(0xFF);
    src.Buffer[1] = JOCTET(JPEG_EOI);
    got = 2;
  }
  src.next_input_byte = src.Buffer.get();
  src.bytes_in_buffer = std::size_t(got);
  src.StartOfFile = false;
  return TRUE;
}

void SkipInputData(j_decompress_ptr info, long count) {
  if (count <= 0) return;
  TJpegSource& src = SourceOf(info);
  std::size_t n = std::size_t(count);
  while (n > src.bytes_in_buffer) {
    n -= src.bytes_in_buffer;
    FillInputBuffer(info);
    if (src.HitEnd) return;  // nothing left to skip over: let the reader find the end marker
  }
  src.next_input_byte += n;
  src.bytes_in_buffer -= n;
}

void TermSource(j_decompress_ptr) {}

TJpegDestination& DestinationOf(j_compress_ptr info) { return *static_cast<TJpegDestination*>(info->dest); }

void InitDestination(j_compress_ptr info) {
  TJpegDestination& dest = DestinationOf(info);
  if (!dest.Buffer) dest.Buffer = std::make_unique<JOCTET[]>(kJpegStreamBufferSize);
  dest.next_output_byte = dest.Buffer.get();
  dest.free_in_buffer = kJpegStreamBufferSize;
}

void WriteOut(TJpegDestination& dest, std::size_t count) {
  if (!dest.Stream.WriteExact(dest.Buffer.get(), std::int64_t(count)))
    dest.Progress.Fail("the JPEG data could not be written completely");
}

boolean EmptyOutputBuffer(j_compress_ptr info) {
  TJpegDestination& dest = DestinationOf(info);
  WriteOut(dest, kJpegStreamBufferSize);
  dest.next_output_byte = dest.Buffer.get();
  dest.free_in_buffer = kJpegStreamBufferSize;
  return TRUE;
}

void TermDestination(j_compress_ptr info) {
  TJpegDestination& dest = DestinationOf(info);
  const std::size_t filled = kJpegStreamBufferSize - dest.free_in_buffer;
  if (filled > 0) WriteOut(dest, filled);
}

}  // namespace

TJpegErrors::TJpegErrors(TIOProgress& progress) : jpeg_error_mgr{}, Progress(progress) {
  jpeg_std_error(this);
  error_exit = ErrorExit;
  emit_message = EmitMessage;
  output_message = OutputMessage;
  reset_error_mgr = ResetErrors;
}

TJpegSource::TJpegSource(TStream& stream, TIOProgress& progress)
    : jpeg_source_mgr{}, Stream(stream), Progress(progress),
      Buffer(std::make_unique<JOCTET[]>(kJpegStreamBufferSize)) {
  init_source = InitSource;
  fill_input_buffer = FillInputBuffer;
  skip_input_data = SkipInputData;
  resync_to_restart = jpeg_resync_to_restart;
  term_source = TermSource;
}

TJpegDestination::TJpegDestination(TStream& stream, TIOProgress& progress)
    : jpeg_destination_mgr{}, Stream(stream), Progress(progress) {
  init_destination = InitDestination;
  empty_output_buffer = EmptyOutputBuffer;
  term_destination = TermDestination;
}

TJpegDecompressor::TJpegDecompressor(TIOProgress& progress) : Errors(progress) {
  Info.err = &Errors;
  jpeg_create_decompress(&Info);
}

TJpegDecompressor::~TJpegDecompressor() { jpeg_destroy_decompress(&Info); }

TJpegCompressor::TJpegCompressor(TIOProgress& progress) : Errors(progress) {
  Info.err = &Errors;
  jpeg_create_compress(&Info);
}

TJpegCompressor::~TJpegCompressor() { jpeg_destroy_compress(&Info); }

}  // namespace pictavo
