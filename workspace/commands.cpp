#include "workspace/commands.h"

namespace pictavo {

// Every command is live now; the question stays for commands still to come.
bool CommandPending(TCommand) { return false; }

}  // namespace pictavo
