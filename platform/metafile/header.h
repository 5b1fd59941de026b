#pragma once
// The headers of placeable Windows metafiles and enhanced metafiles: what kind of picture
// a file holds, its box, and where its records start.
#include <cstdint>

#include "platform/metafile/bytes.h"
#include "platform/metafile/geometry.h"

namespace pictavo::metafile {

struct TMetafileHeader {
  bool Enhanced = false;
  // WMF: the bounding box in logical units; EMF: the frame in 0.01 mm, or, when the frame
  // is empty, the bounds in reference-device pixels (inclusive, so one more each way).
  std::int64_t Left = 0, Top = 0, Right = 0, Bottom = 0;
  bool FromBounds = false;
  std::int64_t UnitsPerInch = 0;          // WMF only
  double DevicePerMmX = 0, DevicePerMmY = 0;  // EMF: reference-device pixels per millimetre
  std::uint64_t RecordsStart = 0;
  std::uint32_t ObjectCount = 0;          // size of the object table the file asks for
};

// Reads the header of a placeable WMF or of an EMF. Throws EStreamError with a reason for
// anything else (a WMF without its placeable header cannot be sized) or a broken header.
TMetafileHeader ReadMetafileHeader(TBytes file);

// The picture's size in pixels at the given resolution: WMF box x dpi / units per inch,
// EMF frame x dpi / 2540 mm/100, or the bounds when the frame is empty. 64-bit; may be
// zero or negative for a degenerate box (the caller rejects those).
void NaturalSize(const TMetafileHeader& header, std::int32_t dpiX, std::int32_t dpiY, std::int64_t& width,
                 std::int64_t& height);

// The map from the picture's reference device (EMF) or its box (WMF, after the window
// mapping) to a target of width x height pixels.
TMatrix ReferenceToTarget(const TMetafileHeader& header, std::int32_t width, std::int32_t height);

}  // namespace pictavo::metafile
