#include "workspace/commands.h"

namespace pictavo {

// Every command is live; a command whose work arrives later is listed here until then.
bool CommandPending(TCommand) { return false; }

}  // namespace pictavo
