// The reader over arbitrary bytes, then a write and a read again of what it accepted.
#include "formats/pnm.h"
#include "fuzz/read_write_round_trip.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return pictavo::fuzz::ReadWriteRoundTrip<pictavo::ReadPnmStream, pictavo::WritePnmStream>(data, size);
}
