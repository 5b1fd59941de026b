#pragma once
// Handlers of the commands, filled in by the command groups.
#include <functional>
#include <map>

#include "workspace/commands.h"

namespace pictavo {

using TCommandTable = std::map<TCommand, std::function<void()>>;

}  // namespace pictavo
