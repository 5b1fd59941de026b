#pragma once
// PackBits run-length coding, one row at a time.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace pictavo {

// Decodes packets from `in` until `outLength` bytes are produced. Returns the input bytes
// used, or -1 when the input ends first or a packet would overrun the row.
std::ptrdiff_t UnpackBits(const std::uint8_t* in, std::size_t inLength, std::uint8_t* out, std::size_t outLength);
// Appends the packets of one row to `out`: runs of 4 or more equal bytes become repeat
// packets, everything else literal packets of at most 128 bytes.
void PackBits(const std::uint8_t* row, std::size_t length, std::vector<std::uint8_t>& out);

}  // namespace pictavo
