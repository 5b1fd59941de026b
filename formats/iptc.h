#pragma once
// IPTC datasets carried in a JPEG APP13 block (a Photoshop "8BIM" resource 0x0404).
#include <cstddef>
#include <cstdint>

#include "imageio/metadata_lists.h"

namespace pictavo {

// The largest payload a JPEG marker segment can carry (its length word counts itself).
constexpr std::size_t kMaxJpegMarkerPayload = 65533;

// Builds an APP13 payload holding every item except the record version (2:0); padded to
// an even size.
TBytes SaveIptcToBuffer(const TIptcList& list);
// Replaces the list with the datasets of an APP13 payload and clears UserChanged.
void LoadIptcFromBuffer(TIptcList& list, const std::uint8_t* data, std::size_t length);

}  // namespace pictavo
