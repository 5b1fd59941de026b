#pragma once
// One connection to the data source manager, from state 1 up to state 7 and back: the
// application and source identities, the last return code, the first error with the
// state it happened in, and the steps every routine is built from.
#include <string>

#include "imageio/bitmap.h"
#include "imageio/params.h"
#include "imageio/progress.h"
#include "platform/twain/twain_types.h"
#include "scanner/twain_params.h"

namespace pictavo {

class TTwainConnection {
 public:
  explicit TTwainConnection(TTwainParams& params);
  // Whatever is still open is closed: the connection always ends in state 1.
  ~TTwainConnection() { Finish(); }
  TTwainConnection(const TTwainConnection&) = delete;
  TTwainConnection& operator=(const TTwainConnection&) = delete;

  int State = 1;
  twain::TW_UINT16 ReturnCode = twain::TWRC_SUCCESS;
  twain::TW_IDENTITY App{};
  twain::TW_IDENTITY Source{};
  twain::TW_USERINTERFACE Ui{};
  twain::TW_PENDINGXFERS Pending{};
  bool HideDialog = false;
  TTwainParams& Params;
  TImageParamsFields* Image = nullptr;
  TBitmap* Bitmap = nullptr;
  bool MemoryTransfer = false;
  TIOProgress* Progress = nullptr;
  bool TransferDone = false;
  bool ErrorFlag = false;
  TTwainError Error;

  // One DSM_Entry call to the manager (source false) or the open source; true on
  // TWRC_SUCCESS.
  bool Call(bool toSource, twain::TW_UINT32 dg, twain::TW_UINT16 dat, twain::TW_UINT16 msg, void* data);
  // Records the state, return code and condition code, once a connection.
  void RecordError();

  bool LoadManager();
  bool OpenManager();
  void CloseManager();
  bool OpenSelectedSource();
  bool EnableSource(bool showUi);
  void DisableSource();
  void CloseSource();
  void EndTransfer();
  // Closes and unloads whatever is open, down to state 1.
  void Finish();

 private:
  bool NextSource(twain::TW_UINT16 msg);
};

}  // namespace pictavo
