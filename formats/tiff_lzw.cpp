#include "formats/install.h"

namespace pictavo {

void InstallTiffLzwHooks() {}

}  // namespace pictavo
