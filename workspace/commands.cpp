#include "workspace/commands.h"

namespace pictavo {

bool CommandPending(TCommand c) {
  switch (c) {
      return true;
    default:
      return false;
  }
}

}  // namespace pictavo
