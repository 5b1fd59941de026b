#include "formats/gif_decoder.h"
#include "formats/gifemit.h"
#include "formats/install.h"
#include "imageio/params.h"

namespace pictavo {

void InstallGifLzwHooks() {
  TLzwHooks& hooks = ProcessLzwHooks();
  hooks.GifEncoder = EmitGifCodes;
  hooks.GifDecoder = DecodeGifImage;
}

}  // namespace pictavo
