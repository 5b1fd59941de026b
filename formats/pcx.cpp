#include "formats/pcx.h"

#include "formats/install.h"

namespace pictavo {

// PCX has no content test of its own: detection recognises its first bytes directly.
void InstallPcxCodecs() { InstallFormatCodec(ftPcx, {ReadPcxStream, WritePcxStream, nullptr}); }

}  // namespace pictavo
