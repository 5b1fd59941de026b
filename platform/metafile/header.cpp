/*
 * Recognises placeable Windows metafiles and enhanced metafiles from their leading bytes and reads
 * their boxes, object counts and record starts into one header. NaturalSize and ReferenceToTarget
 * then turn that header into a pixel size and into the map from the picture's coordinates onto a
 * target raster of that size. Every refusal throws EStreamError with a reason.
 */
#include "platform/metafile/header.h"

#include "imageio/stream.h"

namespace pictavo::metafile {

namespace {
constexpr std::uint32_t kPlaceableKey = 0x9AC6CDD7;
constexpr std::uint64_t kPlaceableSize = 22, kWmfHeaderSize = 18;
constexpr std::uint32_t kEmfSignature = 0x464D4520;  // " EMF"
constexpr std::uint64_t kEmfMinHeader = 88;
constexpr std::uint32_t kMaxObjects = 65536;

// Every header failure becomes an EStreamError with a readable reason.
[[noreturn]] void Invalid(const char* why) { throw EStreamError(std::string("invalid metafile: ") + why); }

// The box is four signed 16-bit values at 6 to 12 and the units per inch at 14. The Windows header
// follows at 22 and must have type 1 or 2 and a size of 9 words; its object count sits at 32, and
// the records start at 40.
TMetafileHeader ReadPlaceable(TBytes file) {
  if (!file.Has(0, kPlaceableSize + kWmfHeaderSize)) Invalid("the file ends inside its header");
  TMetafileHeader h;
  h.Left = file.I16(6);
  h.Top = file.I16(8);
  h.Right = file.I16(10);
  h.Bottom = file.I16(12);
  h.UnitsPerInch = file.U16(14);
  if (h.UnitsPerInch == 0) Invalid("the placeable header gives 0 units per inch");
  const std::uint16_t type = file.U16(kPlaceableSize), headerWords = file.U16(kPlaceableSize + 2);
  if ((type != 1 && type != 2) || headerWords != kWmfHeaderSize / 2) Invalid("the Windows metafile header is damaged");
  h.ObjectCount = file.U16(kPlaceableSize + 10);
  h.RecordsStart = kPlaceableSize + kWmfHeaderSize;
  return h;
}

TMetafileHeader ReadEnhanced(TBytes file) {
  const std::uint32_t size = file.U32(4);
  if (size < kEmfMinHeader || size % 4 != 0 || size > file.Size()) Invalid("the enhanced metafile header is damaged");
  TMetafileHeader h;
  h.Enhanced = true;
  h.Left = file.I32(24);
  h.Top = file.I32(28);
  h.Right = file.I32(32);
  h.Bottom = file.I32(36);
  // An empty or inverted frame falls back to the bounds, which are inclusive; bounds of 0 to 99
  // become 0 to 100, which is 100 pixels.
  if (h.Right <= h.Left || h.Bottom <= h.Top) {
    h.FromBounds = true;
    h.Left = file.I32(8);
    h.Top = file.I32(12);
    h.Right = std::int64_t(file.I32(16)) + 1;
    h.Bottom = std::int64_t(file.I32(20)) + 1;
  }
  h.ObjectCount = std::min<std::uint32_t>(file.U16(56), kMaxObjects);
  const std::int32_t devW = file.I32(72), devH = file.I32(76), mmW = file.I32(80), mmH = file.I32(84);
  // The reference device's pixel size at 72 and its millimetre size at 80 must both be positive,
  // because they are divided.
  if (devW <= 0 || devH <= 0 || mmW <= 0 || mmH <= 0) Invalid("the enhanced metafile's reference device has no size");
  h.DevicePerMmX = double(devW) / mmW;
  h.DevicePerMmY = double(devH) / mmH;
  h.RecordsStart = size;
  return h;
}
}  // namespace

TMetafileHeader ReadMetafileHeader(TBytes file) {
  if (file.Size() < 8) Invalid("the file is too short to be a metafile");
  if (file.U32(0) == kPlaceableKey) return ReadPlaceable(file);
  // An enhanced metafile starts with a record of type 1 and has its signature at offset 40.
  if (file.U32(0) == 1 && file.Has(40, 4) && file.U32(40) == kEmfSignature) return ReadEnhanced(file);
  const std::uint16_t type = file.U16(0), headerWords = file.U16(2);
  // A bare Windows header is recognised only so that the error can say why it is refused.
  if ((type == 1 || type == 2) && headerWords == kWmfHeaderSize / 2)
    Invalid("a Windows metafile without a placeable header has no size to draw at");
  Invalid("not a Windows metafile or an enhanced metafile");
}

void NaturalSize(const TMetafileHeader& h, std::int32_t dpiX, std::int32_t dpiY, std::int64_t& width,
                 std::int64_t& height) {
  const std::int64_t w = h.Right - h.Left, ht = h.Bottom - h.Top;
  if (!h.Enhanced) {
    // A 1440-unit box at 1440 units per inch and 96 dpi gives 96 pixels.
    width = w * dpiX / h.UnitsPerInch;
    height = ht * dpiY / h.UnitsPerInch;
  } else if (h.FromBounds) {
    width = w;
    height = ht;
  } else {
    // The frame is in 0.01 mm, 2540 to the inch: a frame 2540 wide at 96 dpi gives 96 pixels.
    width = w * dpiX / 2540;
    height = ht * dpiY / 2540;
  }
}

TMatrix ReferenceToTarget(const TMetafileHeader& h, std::int32_t width, std::int32_t height) {
  if (!h.Enhanced) return {};
  double left = double(h.Left), top = double(h.Top), w = double(h.Right - h.Left), ht = double(h.Bottom - h.Top);
  // At 3.78 device pixels per mm a frame 2540 wide becomes 2540 * 3.78 / 100, about 96 device
  // pixels; drawn onto a target 192 wide, sx is about 2.
  if (!h.FromBounds) {  // the frame is in 0.01 mm
    left *= h.DevicePerMmX / 100;
    w *= h.DevicePerMmX / 100;
    top *= h.DevicePerMmY / 100;
    ht *= h.DevicePerMmY / 100;
  }
  const double sx = width / w, sy = height / ht;
  return {sx, 0, 0, sy, -left * sx, -top * sy};
}

}  // namespace pictavo::metafile
