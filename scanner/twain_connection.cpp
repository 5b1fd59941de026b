/*
 * Drives the TWAIN states one step at a time. Each opening step checks the state it needs, makes
 * one call and raises State only when the call succeeds; each closing step lowers State only when
 * its call succeeds. Finish runs the closing steps from the top down, so it unwinds from any state
 * as far as the calls allow. Every call stores its return code, which RecordError keeps with the
 * state and a condition code.
 */
#include "scanner/twain_connection.h"

#include "platform/twain/twain_values.h"
#include "scanner/twain_params.h"

namespace pictavo {

using namespace twain;

TTwainConnection::TTwainConnection(TTwainParams& params) : Params(params) {
  App.Version.MajorNum = 1;
  App.Version.MinorNum = 0;
  App.Version.Language = TWLG_USA;
  App.Version.Country = TWCY_USA;
  SetStr32(App.Version.Info, " ");
  App.ProtocolMajor = 1;
  App.ProtocolMinor = 9;
  App.SupportedGroups = DG_SUPPORTED;
  SetStr32(App.Manufacturer, " ");
  SetStr32(App.ProductFamily, " ");
  SetStr32(App.ProductName, " ");
}

bool TTwainConnection::Call(bool toSource, TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg, void* data) {
  // A null source identity addresses the manager; otherwise the call goes to the source in Source.
  ReturnCode = Params.TwainLink.Entry(&App, toSource ? &Source : nullptr, dg, dat, msg, data);
  return ReturnCode == TWRC_SUCCESS;
}

void TTwainConnection::RecordError() {
  // Only the first error is kept; later calls return at once.
  if (Error.Recorded) return;
  Error = {true, State, ReturnCode, 0};
  // Outside states 2 to 5 only the state and return code are recorded, with a condition code of 0.
  if (State < 2 || State > 5) return;
  if (State == 2) {
    // In state 2 the manager is not open, so no status can be asked; the condition is set to
    // TWCC_SEQERROR without a call.
    Error.ConditionCode = TWCC_SEQERROR;
    return;
  }
  const TW_UINT16 rc = ReturnCode;
  TW_STATUS status{};
  // From state 4 the status is asked of the source, below that of the manager; a failed status
  // call gives TWCC_BUMMER. The return code is restored afterwards because the status call
  // overwrote it.
  Error.ConditionCode = Call(State >= 4, DG_CONTROL, DAT_STATUS, MSG_GET, &status) ? status.ConditionCode : TWCC_BUMMER;
  ReturnCode = rc;
}

bool TTwainConnection::LoadManager() {
  if (!Params.TwainLink.Load()) return false;
  State = 2;
  return true;
}

bool TTwainConnection::OpenManager() {
  if (State != 2) return false;
  if (!Call(false, DG_CONTROL, DAT_PARENT, MSG_OPENDSM, &Params.TwainLink.ProxyWindow())) {
    RecordError();
    return false;
  }
  State = 3;
  return true;
}

void TTwainConnection::CloseManager() {
  if (State == 3 && Call(false, DG_CONTROL, DAT_PARENT, MSG_CLOSEDSM, &Params.TwainLink.ProxyWindow())) State = 2;
}

bool TTwainConnection::NextSource(TW_UINT16 msg) { return Call(false, DG_CONTROL, DAT_IDENTITY, msg, &Source); }

bool TTwainConnection::OpenSelectedSource() {
  if (State != 3) return false;
  const std::string name = Params.SourceName(Params.SelectedSource());
  Source = TW_IDENTITY{};
  // With an empty name Source stays zeroed, which MSG_OPENDS takes as the manager's default
  // source.
  if (!name.empty()) {
    // Walk the list to the source of that name; the last identity returned is used.
    for (bool more = NextSource(MSG_GETFIRST); more && name != Source.ProductName; more = NextSource(MSG_GETNEXT)) {
    }
  }
  if (!Call(false, DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &Source)) {
    RecordError();
    return false;
  }
  State = 4;
  return true;
}

// ModalUI is always 1; only ShowUI comes from the caller.
bool TTwainConnection::EnableSource(bool showUi) {
  Ui.ShowUI = showUi;
  Ui.ModalUI = 1;
  Ui.hParent = &Params.TwainLink.ProxyWindow();
  if (!Call(true, DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS, &Ui)) {
    RecordError();
    return false;
  }
  State = 5;
  return true;
}

void TTwainConnection::DisableSource() {
  if (State == 5 && Call(true, DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &Ui)) State = 4;
}

void TTwainConnection::CloseSource() {
  DisableSource();
  if (State == 4 && Call(false, DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, &Source)) State = 3;
}

void TTwainConnection::EndTransfer() {
  // A nonzero pending count leaves the connection in state 6, where the reset below drops the
  // remaining transfers and returns to 5.
  if (State == 7 && Call(true, DG_CONTROL, DAT_PENDINGXFERS, MSG_ENDXFER, &Pending))
    State = Pending.Count != 0 ? 6 : 5;
  if (State == 6 && Call(true, DG_CONTROL, DAT_PENDINGXFERS, MSG_RESET, &Pending)) State = 5;
}

void TTwainConnection::Finish() {
  EndTransfer();
  CloseSource();
  CloseManager();
  // Reaching state 2 means every close succeeded, so the connection is marked as back in state 1.
  if (State == 2) State = 1;
}

}  // namespace pictavo
