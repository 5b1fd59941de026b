#pragma once
// The sources the manager offers right now: the built-in virtual source first, then one
// per SANE device, each with a unique product name and a stable Id.
#include <vector>

#include "platform/twain/source_manager.h"

namespace pictavo::twain {

std::vector<TSourceEntry> SourceCatalogue();

}  // namespace pictavo::twain
