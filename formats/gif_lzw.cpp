#include "formats/install.h"

namespace pictavo {

void InstallGifLzwHooks() {}

}  // namespace pictavo
