#include "platform/twain/source_catalogue.h"

#include <map>
#include <string>

#include "platform/twain/sane_source.h"
#include "platform/twain/virtual_source.h"

namespace pictavo::twain {

namespace {

// Ids stay the same for a name for the life of the process.
TW_UINT32 IdFor(const std::string& name) {
  static std::map<std::string, TW_UINT32> ids;
  auto [it, added] = ids.emplace(name, TW_UINT32(ids.size() + 1));
  return it->second;
}

}  // namespace

std::vector<TSourceEntry> SourceCatalogue() {
  std::vector<TSourceEntry> entries = SaneSourceEntries();
  entries.push_back({VirtualSourceIdentity(), OpenVirtualSource});
  for (TSourceEntry& e : entries) e.Identity.Id = IdFor(e.Identity.ProductName);
  return entries;
}

}  // namespace pictavo::twain
