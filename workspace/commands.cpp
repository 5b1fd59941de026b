#include "workspace/commands.h"

namespace pictavo {

bool CommandPending(TCommand) {
  // Every command is live; the mechanism stays for work that arrives later.
  return false;
}

}  // namespace pictavo
