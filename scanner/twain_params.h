#pragma once
// The acquisition parameters of one I/O component: which source, what to ask of it, and
// what it reported. Reading a capability field reads the selected source's capabilities
// first (once per selection); afterwards only what a caller changes is sent.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/twain/twain_types.h"
#include "scanner/twain_link.h"
#include "scanner/value_list.h"

namespace pictavo {

// The first error of a connection: the state it happened in, the return code and the
// condition code the manager or source gave.
struct TTwainError {
  bool Recorded = false;
  int State = 0;
  twain::TW_UINT16 ReturnCode = 0;
  twain::TW_UINT16 ConditionCode = 0;
};

struct TTwainCapabilities {
  TDoubleList XResolution, YResolution, XScaling, YScaling;
  TIntegerList PixelType, Orientation;
  double Gamma = 2.2;
  double PhysicalWidth = 0, PhysicalHeight = 0;
  bool FeederEnabled = false;
  bool FeederLoaded = false;
  bool PaperDetectable = false;
  bool DuplexSupported = false;
  bool DuplexEnabled = false;
  bool Indicators = true;
  bool AcquireFrameEnabled = false;
  std::array<double, 4> AcquireFrame{};  // left, top, right, bottom in inches
};

class TTwainParams {
 public:
  explicit TTwainParams(bool multiImage = false);
  ~TTwainParams() { Release(); }
  TTwainParams(const TTwainParams&) = delete;
  TTwainParams& operator=(const TTwainParams&) = delete;

  bool VisibleDialog = true;
  bool BufferedTransfer = true;
  std::string AppVersionInfo, AppManufacturer, AppProductFamily, AppProductName;
  TTwainLink TwainLink;
  // The error record of the last acquisition.
  TTwainError LastError;

  // The capability fields; reading them reads the source's capabilities first.
  TTwainCapabilities& Caps();
  // The fields as they are, without reading (for the routines that fill them).
  TTwainCapabilities& RawCaps() { return caps_; }

  const std::vector<twain::TW_IDENTITY>& SourceList();
  int SelectedSource() const { return selected_; }
  void SetSelectedSource(int index);
  std::string SourceName(int index);
  bool SelectSourceByName(const std::string& name);

  void FillSourceList();
  void FillCapabilities();
  // Every field back to its default; the source list is read again on next need.
  void Reset();
  // TwainRelease: the proxy window and the manager are let go.
  void Release() { TwainLink.Release(); }

 private:
  bool multiImage_;
  int selected_ = 0;
  std::vector<twain::TW_IDENTITY> sources_;
  TTwainCapabilities caps_;
  bool sourcesFilled_ = false;
  bool capsRead_ = false;
};

}  // namespace pictavo
