#include "formats/jpeg_glue.h"

#include <algorithm>
#include <limits>
#include <string>

#include <jerror.h>

#include "imageio/types.h"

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

namespace {

// A progressive stream may hold any number of scans, each a pass over the whole image:
// a few kilobytes of repeated scan headers would keep the decoder busy for hours.
constexpr int kMaxJpegScans = 1000;

// What the decoder may hold beyond the whole-image coefficient buffer: row buffers, tables
// and markers of any real file fit in it many times over.
constexpr long kJpegWorkingMemory = 64L << 20;

void StopRunawayScans(j_common_ptr info) {
  if (!info->is_decompressor) return;
  if (reinterpret_cast<j_decompress_ptr>(info)->input_scan_number <= kMaxJpegScans) return;
  ErrorsOf(info).Progress.Fail("JPEG with more than " + std::to_string(kMaxJpegScans) + " scans (a limit of ours)");
  throw EJpegError("JPeg corrupted file");
}

// Whole-image coefficients are kept only by multi-scan decoding; the declared size then
// decides what the decoder may allocate, and nothing else may grow past the working share.
long DecoderMemoryBudget(const jpeg_decompress_struct& info) {
  if (!info.buffered_image && !jpeg_has_multiple_scans(const_cast<j_decompress_ptr>(&info)))
    return kJpegWorkingMemory;
  std::int64_t coefficients = 0;
  for (int c = 0; c < info.num_components; ++c) {
    const jpeg_component_info& comp = info.comp_info[c];
    coefficients += std::int64_t(comp.width_in_blocks + comp.h_samp_factor) *
                    (comp.height_in_blocks + comp.v_samp_factor) * std::int64_t(sizeof(JBLOCK));
  }
  return long(std::min<std::int64_t>(coefficients, std::numeric_limits<long>::max() - kJpegWorkingMemory)) +
         kJpegWorkingMemory;
}

}  // namespace

TJpegDecompressor::TJpegDecompressor(TIOProgress& progress) : Errors(progress) {
  Info.err = &Errors;
  jpeg_create_decompress(&Info);
  ScanLimit.progress_monitor = StopRunawayScans;
  Info.progress = &ScanLimit;
}

void StartDecompressWithinLimits(jpeg_decompress_struct& info) {
  // A reduced-size decode of a huge single-scan image streams; a multi-scan one keeps every
  // coefficient of the full size, so that size must be a plausible image.
  if (jpeg_has_multiple_scans(&info) && !DimensionsAllowed(info.image_width, info.image_height)) {
    ErrorsOf(reinterpret_cast<j_common_ptr>(&info)).Progress.Fail("image larger than the 2^28-pixel limit");
    throw EJpegError("JPeg corrupted file");
  }
  info.mem->max_memory_to_use = DecoderMemoryBudget(info);
  jpeg_start_decompress(&info);
}

TJpegDecompressor::~TJpegDecompressor() { jpeg_destroy_decompress(&Info); }

TJpegCompressor::TJpegCompressor(TIOProgress& progress) : Errors(progress) {
  Info.err = &Errors;
  jpeg_create_compress(&Info);
}

TJpegCompressor::~TJpegCompressor() { jpeg_destroy_compress(&Info); }

}  // namespace pictavo
