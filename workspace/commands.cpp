#include "workspace/commands.h"

namespace pictavo {

bool CommandPending(TCommand) {
  // Every command has its work now; a later one would be listed here until it has.
  return false;
}

}  // namespace pictavo
