#pragma once
// Our data source manager, in process, behind the entry point every TWAIN application
// calls. It offers the built-in virtual source and every SANE device as sources; the
// manager's default source is the first SANE device, else the virtual source.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/twain/data_source.h"

namespace pictavo::twain {

TW_UINT16 DSM_Entry(TW_IDENTITY* origin, TW_IDENTITY* dest, TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg,
                    TW_MEMREF data);

// A source the manager can offer: its identity (Id assigned by the manager) and how to
// open it (nullptr when the device cannot be opened).
struct TSourceEntry {
  TW_IDENTITY Identity;
  std::function<std::unique_ptr<TDataSource>(const TW_IDENTITY&)> Open;
};

// The chooser shown for MSG_USERSELECT: the sources and the index of the default one;
// returns the index chosen, or -1 when the user cancelled. Without a chooser the
// default source is chosen.
using TSourceChooser = std::function<int(const std::vector<TW_IDENTITY>& sources, int defaultIndex)>;
void SetSourceChooser(TSourceChooser chooser);

// Applications that have the manager open (state 3 and up); 0 when every connection is
// back in state 1 or 2.
std::size_t OpenConnectionCount();

// Every capability value a source accepted through MSG_SET since the last clear, one
// line each ("ICAP_PIXELTYPE ONEVALUE 2").
std::vector<std::string> CapabilitySetLog();
void ClearCapabilitySetLog();

}  // namespace pictavo::twain
