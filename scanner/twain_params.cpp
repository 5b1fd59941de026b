/*
 * Holds the acquisition parameters and fills the source list and the selected source's
 * capabilities lazily, each at most once until Reset or a new selection, by calling the connection
 * routines, which write back through RawCaps. Caps and SourceList trigger the fills,
 * SetSelectedSource reads the new source's capabilities at once, and SelectSourceByName matches
 * product names without regard to case.
 */
#include "scanner/twain_params.h"

#include <algorithm>
#include <cctype>

#include "scanner/twain_routines.h"

namespace pictavo {

namespace {

std::string Upper(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::toupper(c)); });
  return text;
}

}  // namespace

TTwainParams::TTwainParams(bool multiImage) : multiImage_(multiImage) { Reset(); }

void TTwainParams::Reset() {
  VisibleDialog = true;
  BufferedTransfer = true;
  AppVersionInfo.clear(), AppManufacturer.clear(), AppProductFamily.clear(), AppProductName.clear();
  caps_ = TTwainCapabilities{};
  // In multi-image mode the feeder and duplex are requested by default.
  caps_.FeederEnabled = caps_.DuplexEnabled = multiImage_;
  selected_ = 0;
  sources_.clear();
  // Cleared flags make the next Caps or SourceList call connect and read again.
  sourcesFilled_ = capsRead_ = false;
}

TTwainCapabilities& TTwainParams::Caps() {
  FillCapabilities();
  return caps_;
}

const std::vector<twain::TW_IDENTITY>& TTwainParams::SourceList() {
  FillSourceList();
  return sources_;
}

void TTwainParams::FillSourceList() {
  if (sourcesFilled_) return;
  // Set before reading, so a failed read is not repeated on every access; the list stays as read
  // until Reset.
  sourcesFilled_ = true;
  TwainEnumSources(*this, sources_);
}

void TTwainParams::FillCapabilities() {
  if (capsRead_) return;
  capsRead_ = true;
  TwainGetCapabilities(*this);
}

std::string TTwainParams::SourceName(int index) {
  const auto& list = SourceList();
  // An out-of-range index, including -1, gives an empty name.
  return index >= 0 && std::size_t(index) < list.size() ? std::string(list[std::size_t(index)].ProductName) : "";
}

void TTwainParams::SetSelectedSource(int index) {
  if (index == selected_) return;
  selected_ = index;
  capsRead_ = false;
  FillCapabilities();
}

bool TTwainParams::SelectSourceByName(const std::string& name) {
  const auto& list = SourceList();
  const std::string wanted = Upper(name);
  // An exact name first, so that a name which begins another one picks itself.
  auto match = [&](bool exact) -> int {
    for (std::size_t i = 0; i < list.size(); ++i) {
      const std::string product = Upper(list[i].ProductName);
      // Example: with sources "SCAN" and "SCANNER X", "scan" picks the first exactly, and
      // "scanner" picks the second as a prefix.
      if (exact ? product == wanted : product.substr(0, wanted.size()) == wanted) return int(i);
    }
    return -1;
  };
  int found = match(true);
  if (found < 0) found = match(false);
  if (found < 0) return false;
  SetSelectedSource(found);
  return true;
}

}  // namespace pictavo
