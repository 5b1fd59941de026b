// The icon reader over arbitrary bytes: every entry, with and without an alpha mask.
#include "fuzz/icon_family.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace pictavo;
  return fuzz::IconFamily<IsIcoStream, ReadIcoStream, &TImageParamsFields::IcoImageIndex,
                          &TImageParamsFields::IcoBackground>(data, size);
}
