/*
 * Finds an image format from its content. It tries registry tests first, then the JPEG codec test,
 * then fixed leading-byte checks, and last the icon, cursor, Targa and anymap codec tests. The
 * stream entry point restores the position and turns any exception into code 0. The file entry
 * points open the file themselves; they can also require the result to match the name's extension,
 * or look only at an 8-byte signature.
 */
#include "imageio/detect.h"

#include <cstring>
#include <exception>

#include "imageio/codec_table.h"
#include "imageio/format_registry.h"

namespace pictavo {

namespace {

// Each codec test starts from the detection start, because earlier tests may have moved the
// stream. A format without an installed test simply does not match.
bool RunTest(std::int32_t fileType, TStream& stream, std::int64_t start) {
  const TTestProc test = FormatCodec(fileType).Test;
  if (!test) return false;
  stream.Seek(start);
  return test(stream);
}

std::int32_t Detect(TStream& stream, std::int64_t start) {
  // The size counts only the bytes from the start position, so data embedded later in a stream is
  // judged by its own length.
  const std::int64_t size = stream.Size() - start;
  for (const TFormatEntry& e : FormatRegistry()) {
    // Entries without a test procedure are skipped. The built-in entries are listed with none, so
    // only added entries are tested here.
    if (!e.Test) continue;
    stream.Seek(start);
    if (e.Test(stream)) return e.FileType;
  }
  // The JPEG codec's own test runs before the fixed prefixes, so it decides before any other
  // signature is considered.
  if (RunTest(ftJpeg, stream, start)) return ftJpeg;

  // The head starts zeroed, so when fewer than 8 bytes are left, the missing ones compare as
  // zeros; the size checks that follow reject such short data for every prefix test.
  std::uint8_t head[8] = {};
  stream.Seek(start);
  stream.Read(head, sizeof head);
  auto starts = [&](const char* text, std::size_t n) { return std::memcmp(head, text, n) == 0; };
  static const std::uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};

  if (size > 12 && starts("JFIF\0", 5)) return ftJpeg;
  if (size > 13 && starts("GIF", 3)) return ftGif;
  // The "PCX2" block header is tested before the shorter "PCX" one. Each prefix also needs more
  // bytes than the header itself, such as more than 12 for a 12-byte block header.
  if (size > 12 && starts("PCX2\0", 5)) return ftPcx;
  if (size > 4 && starts("PCX\0", 4)) return ftPcx;
  if (size > 14 && starts("BM", 2)) return ftBmp;
  // Byte 0x0A followed by a version byte of at most 5, with more than 128 bytes of data, is taken
  // as a bare PCX file without a block header.
  if (size > 128 && head[0] == 0x0A && head[1] <= 5) return ftPcx;
  if (size > 12 && starts("TIFF\0", 5)) return ftTiff;
  // Any "II" or "MM" start with more than 8 bytes counts as TIFF, without checking the bytes that
  // follow.
  if (size > 8 && (starts("II", 2) || starts("MM", 2))) return ftTiff;
  if (size > 8 && std::memcmp(head, kPngSignature, 8) == 0) return ftPng;
  // The icon, cursor, Targa and anymap tests come last, after every fixed prefix has failed.
  if (RunTest(ftIco, stream, start)) return ftIco;
  if (RunTest(ftCur, stream, start)) return ftCur;
  if (RunTest(ftTga, stream, start)) return ftTga;
  if (RunTest(ftPxm, stream, start)) return ftPxm;
  return ftNone;
}

}  // namespace

// The position is restored after success and after an exception alike, so the caller can read from
// where detection began.
std::int32_t DetectStreamFormat(TStream& stream) {
  const std::int64_t start = stream.Position();
  std::int32_t result = ftNone;
  try {
    result = Detect(stream, start);
  } catch (const std::exception&) {
    result = ftNone;
  }
  stream.Seek(start);
  return result;
}

// A file that cannot be opened gives 0.
std::int32_t DetectFileFormat(const std::string& fileName, bool checkExtension) {
  std::int32_t detected = ftNone;
  try {
    TFileStream file(fileName, TFileStream::fmOpenRead);
    detected = DetectStreamFormat(file);
  } catch (const std::exception&) {
    return ftNone;
  }
  if (!checkExtension) return detected;
  // The dot is dropped because registry lookups take the bare extension: "pic.Png" gives "png".
  std::string ext = LowerExtension(fileName);
  if (!ext.empty()) ext.erase(0, 1);
  const TFormatEntry* entry = EntryByExtension(ext);
  // With checkExtension, a name whose extension is not in the registry always gives 0, whatever
  // the content is.
  if (!entry) return ftNone;
  // Icons and cursors are accepted under either extension, and the result takes the type from the
  // name, so cursor data named ".ico" loads as an icon.
  if (detected == ftIco || detected == ftCur) {
    return (entry->FileType == ftIco || entry->FileType == ftCur) ? entry->FileType : ftNone;
  }
  return detected == entry->FileType ? detected : ftNone;
}

std::int32_t FileSignatureFormat(const std::string& fileName) {
  std::uint8_t head[8] = {};
  try {
    TFileStream file(fileName, TFileStream::fmOpenRead);
    // The file must hold at least 8 bytes even though several signatures are shorter, so a 5-byte
    // file starting "BM" gives 0.
    if (file.Read(head, sizeof head) < std::int64_t(sizeof head)) return ftNone;
  } catch (const std::exception&) {
    return ftNone;
  }
  struct TSignature {
    std::int32_t FileType;
    std::uint8_t Bytes[8];
    std::size_t Length;
  };
  // The first matching entry wins. Zero bytes after a short signature are never compared, because
  // each entry carries its own length.
  static constexpr TSignature kSignatures[] = {
      {ftPng, {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A}, 8},
      {ftJpeg, {0xFF, 0xD8, 0xFF}, 3},
      {ftGif, {'G', 'I', 'F', '8', '7', 'a'}, 6},
      {ftGif, {'G', 'I', 'F', '8', '9', 'a'}, 6},
      {ftTiff, {'I', 'I', 42, 0}, 4},
      {ftTiff, {'M', 'M', 0, 42}, 4},
      {ftBmp, {'B', 'M'}, 2},
  };
  for (const TSignature& sig : kSignatures)
    if (std::memcmp(head, sig.Bytes, sig.Length) == 0) return sig.FileType;
  return ftNone;
}

}  // namespace pictavo
