#include "formats/install.h"

namespace pictavo {

void InstallGifCodecs() {}

}  // namespace pictavo
