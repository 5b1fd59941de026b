#pragma once
// What stays between connections: the data source manager's entry point and the proxy
// window the manager posts to. The program installs the manager at start-up, as the
// system's TWAIN manager would be installed; without one every routine fails at once.
#include <functional>
#include <memory>

#include "platform/twain/proxy_window.h"

namespace pictavo {

void InstallDataSourceManager(twain::DSMENTRYPROC entry);

struct TTwainLink {
  twain::DSMENTRYPROC Entry = nullptr;
  std::unique_ptr<twain::TProxyWindow> Window;
  // Runs the owner's pending user-interface events while the acquisition loop waits.
  std::function<void()> PumpEvents;

  // State 1 -> 2: the installed manager's entry point, kept for later connections.
  bool Load();
  // The proxy window, created on first need.
  twain::TProxyWindow& ProxyWindow();
  // Forgets the window and the manager (TwainRelease).
  void Release();
};

}  // namespace pictavo
