#pragma once
// The sources the manager offers right now: one per SANE device, then the built-in
// virtual source, each with a unique product name and a stable Id. The first is the
// manager's default source.
#include <vector>

#include "platform/twain/source_manager.h"

namespace pictavo::twain {

std::vector<TSourceEntry> SourceCatalogue();

}  // namespace pictavo::twain
