/*
 * Only Effects and ColorAdjust are reported as pending; every other command is not.
 */
#include "workspace/commands.h"

namespace pictavo {

bool CommandPending(TCommand c) {
  switch (c) {
    case TCommand::Effects:
    case TCommand::ColorAdjust:
      return true;
    default:
      return false;
  }
}

}  // namespace pictavo
