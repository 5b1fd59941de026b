#include "formats/install.h"

#include "formats/jpeg.h"
#include "formats/pnm.h"
#include "formats/tga.h"
#include "imageio/codec_table.h"

namespace pictavo {

namespace {
bool HasJpegStart(TStream& s) { return FindJpegStart(s) >= 0; }
}  // namespace

void InstallFormatCodecs() {
  InstallFormatCodec(ftJpeg, {nullptr, nullptr, HasJpegStart});
  InstallFormatCodec(ftTga, {nullptr, nullptr, IsTgaStream});
  InstallFormatCodec(ftPxm, {nullptr, nullptr, IsPnmStream});
}

}  // namespace pictavo
