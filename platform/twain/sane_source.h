#pragma once
// SANE devices as sources. Each device is offered under its SANE device name, cut to the
// identity's 33 characters and made unique, with its vendor and model as manufacturer
// and family. Its options become capabilities: resolution, mode (as pixel type), the scan
// area (as image layout and physical size) and an automatic document feeder.
#include <vector>

#include "platform/twain/source_manager.h"

namespace pictavo::twain {

std::vector<TSourceEntry> SaneSourceEntries();

}  // namespace pictavo::twain
