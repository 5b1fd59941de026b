/*
 * Makes the program's LZW encoder and decoder the process-wide GIF hooks.
 */
#include "formats/gif_decoder.h"
#include "formats/gif_lzw_encode.h"
#include "formats/install.h"
#include "imageio/params.h"

namespace pictavo {

void InstallGifLzwHooks() {
  TLzwHooks& hooks = ProcessLzwHooks();
  hooks.GifEncoder = EncodeGifLzw;
  hooks.GifDecoder = DecodeGifImage;
}

}  // namespace pictavo
