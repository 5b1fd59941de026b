/*
 * A single process-wide manager entry, set by InstallDataSourceManager, is copied into each link
 * on Load; Release forgets it and destroys the lazily created proxy window.
 */
#include "scanner/twain_link.h"

namespace pictavo {

namespace {

twain::DSMENTRYPROC& InstalledManager() {
  static twain::DSMENTRYPROC entry = nullptr;
  return entry;
}

}  // namespace

void InstallDataSourceManager(twain::DSMENTRYPROC entry) { InstalledManager() = entry; }

bool TTwainLink::Load() {
  if (!Entry) Entry = InstalledManager();
  return Entry != nullptr;
}

twain::TProxyWindow& TTwainLink::ProxyWindow() {
  if (!Window) Window = std::make_unique<twain::TProxyWindow>();
  // Copied on every call, so a handler set after the window exists still reaches it.
  Window->PumpEvents = PumpEvents;
  return *Window;
}

void TTwainLink::Release() {
  Window.reset();
  Entry = nullptr;
}

}  // namespace pictavo
