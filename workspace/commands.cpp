#include "workspace/commands.h"

namespace pictavo {

// Every command is live at present; a command of later work is listed here until it is.
bool CommandPending(TCommand) { return false; }

}  // namespace pictavo
