/*
 * Reads and writes filter files: a three-byte header, then nine coefficients and a divisor as
 * little-endian signed 32-bit integers. ParseFilterFile decodes a buffer and reports a wrong
 * header or a short record as a status rather than an error. LoadFilterFile reads at most 43 bytes
 * from disk and passes them to it. FormatFilterFile and SaveFilterFile do the reverse.
 */
#include "processing/effects/filter_file.h"

#include <algorithm>

#include "imageio/stream.h"

namespace pictavo {

namespace {

constexpr std::uint8_t kHeader[3] = {0x01, 0x03, 0x03};
constexpr std::size_t kRecordBytes = kFilterFileSize - sizeof kHeader;

std::int32_t Int32LE(const std::uint8_t* p) {
  // The bytes are assembled as unsigned before the signed cast, so FF FF FF FF gives -1.
  return std::int32_t(std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
                      std::uint32_t(p[3]) << 24);
}

void PutInt32LE(std::uint8_t* p, std::int32_t v) {
  const std::uint32_t u = std::uint32_t(v);
  for (int i = 0; i < 4; ++i) p[i] = std::uint8_t(u >> (8 * i));
}

}  // namespace

TFilterFileStatus ParseFilterFile(const std::uint8_t* data, std::size_t size, TConvolutionFilter& filter) {
  filter = {};
  // The size is checked before comparing, so fewer than three bytes are never read. On failure the
  // record stays all zeros from the reset above.
  if (size < sizeof kHeader || !std::equal(kHeader, kHeader + sizeof kHeader, data)) return ffWrongHeader;
  // A short record keeps its missing bytes zero, byte by byte, as older readers did.
  std::uint8_t record[kRecordBytes] = {};
  // With 20 bytes, 17 record bytes are present. Coefficients 0 to 3 are complete, coefficient 4
  // gets only its low byte, the rest are 0, and the status is ffShort.
  const std::size_t present = std::min(size - sizeof kHeader, kRecordBytes);
  std::copy_n(data + sizeof kHeader, present, record);
  for (int i = 0; i < 9; ++i) filter.Coefficients[i] = Int32LE(record + 4 * i);
  filter.Divisor = Int32LE(record + 36);
  return present < kRecordBytes ? ffShort : ffOk;
}

std::vector<std::uint8_t> FormatFilterFile(const TConvolutionFilter& filter) {
  std::vector<std::uint8_t> bytes(kFilterFileSize);
  std::copy(kHeader, kHeader + sizeof kHeader, bytes.begin());
  for (int i = 0; i < 9; ++i) PutInt32LE(bytes.data() + 3 + 4 * i, filter.Coefficients[i]);
  PutInt32LE(bytes.data() + 39, filter.Divisor);
  return bytes;
}

TFilterFileStatus LoadFilterFile(const std::string& path, TConvolutionFilter& filter) {
  TFileStream file(path, TFileStream::fmOpenRead);
  // Only the first 43 bytes matter; a longer file is read like a complete one.
  std::uint8_t bytes[kFilterFileSize];
  const std::int64_t got = file.Read(bytes, std::int64_t(sizeof bytes));
  // A negative read count is treated as 0 bytes and so gives ffWrongHeader.
  return ParseFilterFile(bytes, std::size_t(std::max<std::int64_t>(got, 0)), filter);
}

void SaveFilterFile(const std::string& path, const TConvolutionFilter& filter) {
  const std::vector<std::uint8_t> bytes = FormatFilterFile(filter);
  TFileStream file(path, TFileStream::fmCreate);
  // A failed Close also counts as a failed write.
  if (!file.WriteExact(bytes.data(), std::int64_t(bytes.size())) || !file.Close())
    throw EStreamError("cannot write the filter file " + path);
}

const char* FilterFileProblem(TFilterFileStatus status) {
  switch (status) {
    case ffWrongHeader: return "not a filter file (its header is not 01 03 03); all coefficients are 0";
    case ffShort: return "the filter file is shorter than 43 bytes; the missing values are 0";
    case ffOk: break;
  }
  return "";
}

}  // namespace pictavo
