#pragma once
// Parsing of the effects' command-line arguments. Each parser returns an empty string on
// success, else what was wrong with the text.
#include <cstdint>
#include <string>

#include "processing/effects/convolve.h"
#include "processing/effects/distortions.h"
#include "processing/effects/morph.h"

namespace pictavo {

// A preset's name, or "c0,c1,...,c8/divisor".
std::string ParseConvolution(const std::string& text, TConvolutionFilter& filter);
// "X,Y,W,H[:R,G,B[:PERCENT]]"; "auto" for X,Y,W,H centres a light of half the shorter
// side on the image, as the effects dialog starts.
std::string ParseBumpMap(const std::string& text, const TBitmap& bmp, TBumpMapParams& params);
// "X,Y,W,H[:INDEX]" (or auto as above), the refraction index 1.7 unless given.
std::string ParseLens(const std::string& text, const TBitmap& bmp, TLensParams& params);
// "AMP,LEN[,PHASE][,reflective]".
std::string ParseWave(const std::string& text, TWaveParams& params);
// "max|min|open|close:SIZE".
std::string ParseMorph(const std::string& text, std::int32_t& kind, std::int32_t& size);

struct TFftFilterArgs {
  bool Gray = true;
  bool Clear = false;
  std::int32_t Left = 0, Top = 0, Right = 0, Bottom = 0;
};
// "[gray|color][:L,T,R,B]".
std::string ParseFftFilter(const std::string& text, TFftFilterArgs& args);

}  // namespace pictavo
