/*
 * Gives the in-memory clipboard its open check: opening fails while Locked or while already open.
 */
#include "processing/clipboard.h"

namespace pictavo {

bool TMemoryClipboard::Open() {
  if (Locked || open_) return false;
  open_ = true;
  return true;
}

}  // namespace pictavo
