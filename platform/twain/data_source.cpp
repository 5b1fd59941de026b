/*
 * Implements the TWAIN states shared by every source (4 open, 5 enabled, 6 transfer ready, 7
 * transferring) and the triplets that move between them. Enable moves from 4 to 5 and either opens
 * the installed dialog or starts a scan at once. A scan ends, on any thread, in Deliver, which
 * stores the page under pageMutex_ and posts MSG_XFERREADY to the proxy window. OwnsMessage turns
 * that message into state 6 if the page is still wanted; the image triplets then read the page and
 * EndXfer drops it, returning to 5. Disable stops the scan, closes the dialog, discards unread
 * messages and returns to 4.
 */
#include "platform/twain/data_source.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "platform/twain/twain_values.h"

namespace pictavo::twain {

namespace {

TSourceDialog& InstalledDialog() {
  // One dialog factory for the whole process, shared by every source.
  static TSourceDialog dialog;
  return dialog;
}

// Target size of a memory strip; SetupMemXfer rounds it down to whole rows.
constexpr std::uint32_t kPreferredStrip = 64 * 1024;

}  // namespace

TW_IDENTITY MakeSourceIdentity(const std::string& manufacturer, const std::string& family,
                               const std::string& product, const std::string& info) {
  TW_IDENTITY id{};
  id.Version.MajorNum = 1;
  id.Version.Language = TWLG_USA;
  id.Version.Country = TWCY_USA;
  id.ProtocolMajor = 1;
  id.ProtocolMinor = 9;
  id.SupportedGroups = DG_SUPPORTED;
  SetStr32(id.Version.Info, info);
  SetStr32(id.Manufacturer, manufacturer);
  SetStr32(id.ProductFamily, family);
  SetStr32(id.ProductName, product);
  return id;
}

void SetSourceDialog(TSourceDialog dialog) { InstalledDialog() = std::move(dialog); }

TDataSource::TDataSource(const TW_IDENTITY& identity) : identity_(identity) {}

TDataSource::~TDataSource() {
  // Closes a dialog that is still open when the source goes away.
  if (closeDialog_) closeDialog_();
}

TW_UINT16 TDataSource::Fails(TW_UINT16& cc, TW_UINT16 condition) const {
  cc = condition;
  return TWRC_FAILURE;
}

void TDataSource::Post(TW_UINT16 code) {
  // Without a window the notification is dropped.
  if (window_) window_->Post({this, code});
}

TW_UINT16 TDataSource::Enable(const TW_USERINTERFACE& ui, TProxyWindow* window, TW_UINT16& cc) {
  if (state_ != 4) return Fails(cc, TWCC_SEQERROR);
  window_ = window;
  state_ = 5;
  cc = TWCC_SUCCESS;
  // Without ShowUI, or when no dialog is installed, the scan begins at once.
  if (ui.ShowUI && InstalledDialog()) closeDialog_ = InstalledDialog()(*this);
  else StartScan();
  return TWRC_SUCCESS;
}

TW_UINT16 TDataSource::Disable(TW_UINT16& cc) {
  if (state_ != 5) return Fails(cc, TWCC_SEQERROR);
  StopScan();
  // Clearing closeDialog_ before calling it keeps the destructor from closing the dialog a second
  // time.
  if (auto close = std::exchange(closeDialog_, nullptr)) close();
  // Removes a MSG_XFERREADY or close request that was never read, so a later Enable does not see
  // it.
  if (window_) window_->Discard(this);
  // Under the lock because Deliver may be writing pageReady_ from a scan thread.
  std::lock_guard lock(pageMutex_);
  pageReady_ = false;
  state_ = 4;
  cc = TWCC_SUCCESS;
  return TWRC_SUCCESS;
}

void TDataSource::Scan() {
  // Ignored unless enabled and not yet transferring.
  if (state_ == 5) StartScan();
}

void TDataSource::CloseRequest() { Post(MSG_CLOSEDSREQ); }

void TDataSource::Deliver(TScannedPage page) {
  {
    std::lock_guard lock(pageMutex_);
    page_ = std::move(page);
    pageReady_ = true;
  }
  Post(MSG_XFERREADY);
}

void TDataSource::Fail() { Post(MSG_CLOSEDSREQ); }

bool TDataSource::OwnsMessage(const TWindowMessage& posted, TW_UINT16& message) {
  if (posted.Poster != this) return false;
  message = posted.Code;
  if (message == MSG_XFERREADY) {
    std::lock_guard lock(pageMutex_);
    // A page already dropped by Disable or EndXfer, or a second notification, reads as MSG_NULL;
    // otherwise the source enters state 6 with the row cursor at the top.
    if (state_ != 5 || !pageReady_) message = MSG_NULL;
    else state_ = 6, nextRow_ = 0;
  }
  return true;
}

TW_UINT16 TDataSource::ImageInfo(TW_IMAGEINFO& info, TW_UINT16& cc) {
  if (state_ != 6) return Fails(cc, TWCC_SEQERROR);
  info = page_.Info();
  cc = TWCC_SUCCESS;
  return TWRC_SUCCESS;
}

void TDataSource::ScanArea(double& left, double& top, double& right, double& bottom) const {
  // Without the physical-size capabilities the area defaults to 8.5 by 11 inches.
  const double width = caps_.Number(ICAP_PHYSICALWIDTH, 8.5), height = caps_.Number(ICAP_PHYSICALHEIGHT, 11);
  left = top = 0, right = width, bottom = height;
  if (!frameSet_) return;
  // A frame from -1 to 10 inches on an 8.5-inch width becomes 0 to 8.5; right and bottom are never
  // less than left and top.
  left = std::clamp(Fix32ToDouble(frame_.Left), 0.0, width);
  top = std::clamp(Fix32ToDouble(frame_.Top), 0.0, height);
  right = std::clamp(Fix32ToDouble(frame_.Right), left, width);
  bottom = std::clamp(Fix32ToDouble(frame_.Bottom), top, height);
}

TW_UINT16 TDataSource::ImageLayout(TW_UINT16 msg, TW_IMAGELAYOUT& layout, TW_UINT16& cc) {
  // MSG_RESET clears frameSet_ so the whole physical area is used; every message, MSG_GET
  // included, answers with the clipped area.
  if (msg == MSG_SET || msg == MSG_RESET) {
    if (state_ != 4) return Fails(cc, TWCC_SEQERROR);
    frameSet_ = msg == MSG_SET;
    frame_ = layout.Frame;
  }
  double l, t, r, b;
  ScanArea(l, t, r, b);
  // Document, page and frame numbers are all 1.
  layout = TW_IMAGELAYOUT{{DoubleToFix32(l), DoubleToFix32(t), DoubleToFix32(r), DoubleToFix32(b)}, 1, 1, 1};
  cc = TWCC_SUCCESS;
  return TWRC_SUCCESS;
}

std::uint32_t TDataSource::StripRows(std::uint32_t bytes) const {
  // Rounds down: 10000 bytes of 3000-byte rows hold 3 rows.
  return page_.RowBytes ? std::uint32_t(bytes / page_.RowBytes) : 0;
}

TW_UINT16 TDataSource::SetupMemXfer(TW_SETUPMEMXFER& setup, TW_UINT16& cc) {
  if (state_ != 6) return Fails(cc, TWCC_SEQERROR);
  const auto row = std::uint32_t(page_.RowBytes);
  setup.MinBufSize = row;
  setup.MaxBufSize = TWON_DONTCARE32;
  // Rows of 3000 bytes give 65536 / 3000 = 21 rows, 63000 bytes; a row over 64 KiB gives 0 and the
  // max raises it to one row.
  setup.Preferred = std::max(row, kPreferredStrip / std::max<std::uint32_t>(row, 1) * row);
  cc = TWCC_SUCCESS;
  return TWRC_SUCCESS;
}

TW_UINT16 TDataSource::MemXfer(TW_IMAGEMEMXFER& strip, TW_UINT16& cc) {
  if (state_ != 6 && state_ != 7) return Fails(cc, TWCC_SEQERROR);
  // With TWMF_HANDLE the memory is a handle to lock and its size is checked; otherwise TheMem is
  // used as the buffer itself.
  void* memory = (strip.Memory.Flags & TWMF_HANDLE) ? MemLock(strip.Memory.TheMem) : strip.Memory.TheMem;
  if (!memory || ((strip.Memory.Flags & TWMF_HANDLE) && MemSize(strip.Memory.TheMem) < strip.Memory.Length))
    return Fails(cc, TWCC_BADVALUE);
  // Limited by both the buffer and the rows left; a buffer smaller than one row yields 0 and is
  // refused.
  const std::uint32_t rows = std::min<std::uint32_t>(StripRows(strip.Memory.Length), page_.Height - nextRow_);
  if (rows == 0) return Fails(cc, TWCC_BADVALUE);
  state_ = 7;
  std::memcpy(memory, page_.Row(std::int32_t(nextRow_)), rows * page_.RowBytes);
  strip.Compression = TWCP_NONE;
  strip.BytesPerRow = std::uint32_t(page_.RowBytes);
  strip.Columns = std::uint32_t(page_.Width);
  strip.Rows = rows;
  strip.XOffset = 0;
  strip.YOffset = nextRow_;
  strip.BytesWritten = std::uint32_t(rows * page_.RowBytes);
  nextRow_ += rows;
  cc = TWCC_SUCCESS;
  // A 100-row page in 21-row strips returns TWRC_SUCCESS four times and TWRC_XFERDONE on the fifth
  // strip of 16 rows.
  return nextRow_ >= std::uint32_t(page_.Height) ? TWRC_XFERDONE : TWRC_SUCCESS;
}

TW_UINT16 TDataSource::NativeXfer(TW_HANDLE* dib, TW_UINT16& cc) {
  if (state_ != 6) return Fails(cc, TWCC_SEQERROR);
  // Both a null handle pointer and a failed conversion report low memory.
  if (!dib || !(*dib = page_.ToDib())) return Fails(cc, TWCC_LOWMEMORY);
  state_ = 7;
  cc = TWCC_SUCCESS;
  return TWRC_XFERDONE;
}

TW_UINT16 TDataSource::EndXfer(TW_UINT16 msg, TW_PENDINGXFERS& pending, TW_UINT16& cc) {
  // MSG_RESET is allowed only before the transfer began (state 6); other messages in state 6 or 7.
  if (state_ < 6 || (msg == MSG_RESET && state_ != 6)) return Fails(cc, TWCC_SEQERROR);
  // One page a scan: after it nothing is pending and the source is enabled again.
  {
    std::lock_guard lock(pageMutex_);
    pageReady_ = false;
    page_ = TScannedPage{};
  }
  pending.Count = 0;
  state_ = 5;
  cc = TWCC_SUCCESS;
  return TWRC_SUCCESS;
}

}  // namespace pictavo::twain
