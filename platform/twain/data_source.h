#pragma once
// What every source of the manager shares: its identity and capabilities, the states 4 to
// 7 of an open source, the notifications it posts to the application's window, and the
// transfer of a finished page in memory strips or as one device-independent bitmap.
// A source only has to produce the page (StartScan, then Deliver or Fail).
#include <functional>
#include <mutex>
#include <string>

#include "platform/twain/capability_table.h"
#include "platform/twain/proxy_window.h"
#include "platform/twain/scanned_page.h"

namespace pictavo::twain {

class TDataSource {
 public:
  explicit TDataSource(const TW_IDENTITY& identity);
  virtual ~TDataSource();
  TDataSource(const TDataSource&) = delete;
  TDataSource& operator=(const TDataSource&) = delete;

  const TW_IDENTITY& Identity() const { return identity_; }
  std::string Name() const { return identity_.ProductName; }
  TCapabilityTable& Caps() { return caps_; }

  // DG_CONTROL / DAT_USERINTERFACE.
  TW_UINT16 Enable(const TW_USERINTERFACE& ui, TProxyWindow* window, TW_UINT16& cc);
  TW_UINT16 Disable(TW_UINT16& cc);
  // DG_CONTROL / DAT_EVENT: true when the message was posted by this source; `message`
  // is then what it means (MSG_XFERREADY, MSG_CLOSEDSREQ).
  bool OwnsMessage(const TWindowMessage& posted, TW_UINT16& message);
  // DG_IMAGE triplets and the end of a transfer.
  TW_UINT16 ImageInfo(TW_IMAGEINFO& info, TW_UINT16& cc);
  virtual TW_UINT16 ImageLayout(TW_UINT16 msg, TW_IMAGELAYOUT& layout, TW_UINT16& cc);
  TW_UINT16 SetupMemXfer(TW_SETUPMEMXFER& setup, TW_UINT16& cc);
  virtual TW_UINT16 MemXfer(TW_IMAGEMEMXFER& strip, TW_UINT16& cc);
  TW_UINT16 NativeXfer(TW_HANDLE* dib, TW_UINT16& cc);
  TW_UINT16 EndXfer(TW_UINT16 msg, TW_PENDINGXFERS& pending, TW_UINT16& cc);

  // The source's own dialog: scan with the settings made, or give up.
  void Scan();
  void CloseRequest();

  // The source's own dialog sets the area to scan, in inches.
  void SetScanArea(const TW_FRAME& frame) {
    frame_ = frame;
    frameSet_ = true;
  }
  // The scan area in inches (left, top, right, bottom), clipped to the physical size.
  void ScanArea(double& left, double& top, double& right, double& bottom) const;

 protected:
  // Begins a scan of the current settings; ends, on any thread, with Deliver or Fail.
  virtual void StartScan() = 0;
  // Stops a scan that is still running (the source is being disabled or closed).
  virtual void StopScan() {}
  void Deliver(TScannedPage page);
  void Fail();
  int State() const { return state_; }
  // Rows a memory strip of `bytes` bytes holds.
  std::uint32_t StripRows(std::uint32_t bytes) const;
  TW_UINT32 NextRow() const { return nextRow_; }

 private:
  void Post(TW_UINT16 code);
  TW_UINT16 Fails(TW_UINT16& cc, TW_UINT16 condition) const;

  TW_IDENTITY identity_;
  TCapabilityTable caps_;
  TW_FRAME frame_{};
  bool frameSet_ = false;
  int state_ = 4;
  TProxyWindow* window_ = nullptr;
  std::function<void()> closeDialog_;
  std::mutex pageMutex_;
  TScannedPage page_;
  bool pageReady_ = false;
  TW_UINT32 nextRow_ = 0;
};

// A source's identity with the protocol fields filled in and the texts cut to fit.
TW_IDENTITY MakeSourceIdentity(const std::string& manufacturer, const std::string& family,
                               const std::string& product, const std::string& info);

// The source's own dialog, shown without blocking when an application enables a source
// with ShowUI; it returns what closes it again. Installed by a program with a user
// interface; without one a source scans at once.
using TSourceDialog = std::function<std::function<void()>(TDataSource& source)>;
void SetSourceDialog(TSourceDialog dialog);

}  // namespace pictavo::twain
