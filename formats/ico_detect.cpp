// Recognising icon and cursor files by their directory.
#include "formats/bmp_layout.h"
#include "formats/ico.h"

namespace pictavo {

namespace {

constexpr std::int64_t kMinIconFileBytes = 23;
constexpr int kDirectoryEntryBytes = 16;

bool IsIconDirectory(TStream& stream, std::uint16_t type) {
  // The keeper restores the position on every return, so the test leaves the stream where it was.
  TPositionKeeper keep(stream);
  const std::int64_t start = stream.Position();
  if (stream.Remaining() < kMinIconFileBytes) return false;
  std::uint8_t header[6];
  if (!stream.ReadExact(header, sizeof header)) return false;
  const std::uint16_t count = GetU16LE(header + 4);
  // The reserved first word must be zero, the type word must match (1 icon, 2 cursor), and the
  // count must be nonzero.
  if (GetU16LE(header) != 0 || GetU16LE(header + 2) != type || count == 0) return false;
  for (std::uint16_t i = 0; i < count; ++i) {
    std::uint8_t e[kDirectoryEntryBytes];
    if (!stream.ReadExact(e, sizeof e)) return false;
    const std::int64_t afterEntry = stream.Position() - start;
    // For each entry, the reserved byte must be zero, the data size nonzero, and the image offset
    // (from the directory start) not inside the directory read so far.
    if (e[3] != 0 || GetU32LE(e + 8) == 0 || GetU32LE(e + 12) < afterEntry) return false;
  }
  return true;
}

}  // namespace

bool IsIcoStream(TStream& stream) { return IsIconDirectory(stream, 1); }
bool IsCurStream(TStream& stream) { return IsIconDirectory(stream, 2); }

}  // namespace pictavo
