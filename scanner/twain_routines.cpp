/*
 * Implements the connection routines on a TTwainConnection built fresh for each call: open the
 * manager, then the selected source, then do the one job. Acquire negotiates, enables the source,
 * and passes the proxy window's messages through the source until an image arrives or the state
 * drops below 5, then finishes the connection and copies its error record out. Enumeration and
 * capability reading use short-lived connections of their own.
 */
#include "scanner/twain_routines.h"

#include "platform/twain/proxy_window.h"
#include "platform/twain/twain_values.h"
#include "scanner/twain_capabilities.h"
#include "scanner/twain_params.h"
#include "scanner/twain_transfer.h"

namespace pictavo {

using namespace twain;

namespace {

bool OpenManager(TTwainConnection& c) { return c.LoadManager() && c.OpenManager(); }

void CopyAppTexts(TTwainConnection& c) {
  SetStr32(c.App.Version.Info, c.Params.AppVersionInfo);
  SetStr32(c.App.Manufacturer, c.Params.AppManufacturer);
  SetStr32(c.App.ProductFamily, c.Params.AppProductFamily);
  SetStr32(c.App.ProductName, c.Params.AppProductName);
}

// Runs until the source has delivered an image or is disabled.
void MessageLoop(TTwainConnection& c) {
  TProxyWindow& window = c.Params.TwainLink.ProxyWindow();
  // Loops while the state is 5 or more and no image has arrived.
  while (c.State > 4 && !c.TransferDone) {
    TWindowMessage message = window.GetMessage();
    TW_EVENT event{&message, MSG_NULL};
    c.Call(true, DG_CONTROL, DAT_EVENT, MSG_PROCESSEVENT, &event);
    if (c.ReturnCode != TWRC_DSEVENT) continue;  // not the source's: nothing of ours to dispatch it to
    if (event.TWMessage == MSG_XFERREADY) {
      // XFERREADY puts the session in state 6, which TransferImage expects.
      c.State = 6;
      TransferImage(c);
      if (c.ErrorFlag) c.DisableSource();
    } else if (event.TWMessage == MSG_CLOSEDSREQ) {
      c.DisableSource();
    }
  }
}

}  // namespace

bool TwainAcquire(TTwainParams& params, TImageParamsFields& image, TBitmap& bitmap, TIOProgress* progress) {
  // Read before connecting: reading opens a connection of its own, and a device that is
  // already open to us would refuse it.
  params.FillCapabilities();
  TTwainConnection c(params);
  c.HideDialog = !params.VisibleDialog;
  c.Image = &image;
  c.Bitmap = &bitmap;
  c.Progress = progress;
  CopyAppTexts(c);
  if (OpenManager(c) && c.OpenSelectedSource()) {
    Negotiate(c);
    if (c.EnableSource(params.VisibleDialog)) MessageLoop(c);
  }
  c.Finish();
  params.LastError = c.Error;
  return c.TransferDone;
}

bool TwainSelectSource(TTwainParams& params, std::string& chosen) {
  TTwainConnection c(params);
  bool ok = false;
  if (OpenManager(c)) {
    c.Source = TW_IDENTITY{};
    ok = c.Call(false, DG_CONTROL, DAT_IDENTITY, MSG_USERSELECT, &c.Source);
    // Copied even when the call fails, so `chosen` then holds whatever the identity holds.
    chosen = c.Source.ProductName;
  }
  return ok;
}

void TwainEnumSources(TTwainParams& params, std::vector<TW_IDENTITY>& sources) {
  sources.clear();
  TTwainConnection c(params);
  if (!OpenManager(c)) return;
  for (bool more = c.Call(false, DG_CONTROL, DAT_IDENTITY, MSG_GETFIRST, &c.Source); more;
       more = c.Call(false, DG_CONTROL, DAT_IDENTITY, MSG_GETNEXT, &c.Source))
    if (c.Source.ProductName[0]) sources.push_back(c.Source);
}

void TwainGetCapabilities(TTwainParams& params) {
  TTwainConnection c(params);
  if (OpenManager(c) && c.OpenSelectedSource()) ReadCapabilities(c);
}

}  // namespace pictavo
