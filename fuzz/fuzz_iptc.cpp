// IPTC decoding over arbitrary APP13 payloads; whatever decodes must survive a round trip.
#include <cstdint>
#include <cstdlib>

#include "formats/iptc.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace pictavo;
  TIptcList list;
  LoadIptcFromBuffer(list, data, size);
  const TBytes block = SaveIptcToBuffer(list);
  TIptcList back;
  LoadIptcFromBuffer(back, block.data(), block.size());
  int expected = 0;
  for (int i = 0; i < list.Count(); ++i) expected += !(list[i].Record == 2 && list[i].Dataset == 0);
  if (back.Count() != expected) std::abort();
  return 0;
}
