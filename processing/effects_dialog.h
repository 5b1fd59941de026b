#pragma once
// What the processing component knows of the effects dialog: its pages, its options and
// the session it hands over. The dialog itself is a widget; it registers its runner here
// when the program starts, so the component stays free of any toolkit.
#include <cstdint>
#include <functional>
#include <string>

#include "imageio/bitmap.h"
#include "imageio/image_io.h"
#include "processing/worker_progress.h"

namespace pictavo {

class TImageProc;

// The pages in tab order; each page's bit in the pages set is its value.
enum TEffectsPage : std::uint8_t {
  epContrast = 1, epHsv, epHsl, epRgb, epUserFilter, epEqualization, epBumpMap, epLens, epWave,
  epMorph, epRotate, epFft,
};
constexpr int kEffectsPageCount = 12;
// Bit 0 shows every page.
constexpr std::uint16_t kAllEffectsPages = 1;
// The filter and distortion pages, and the colour pages, as the workspace opens them.
constexpr std::uint16_t kEffectsPages = 4000;
constexpr std::uint16_t kColorAdjustPages = 4190;

constexpr bool PageShown(std::uint16_t pages, TEffectsPage page) {
  return (pages & 1) != 0 || (pages & (1u << page)) != 0;
}

enum TEffectsDialogOption : std::uint8_t { edoLockPreview = 1 };

// One run of the dialog. The dialog works on Source and leaves the result there when
// the user presses OK.
struct TEffectsSession {
  TBitmap Source;
  std::uint16_t Pages = kAllEffectsPages;
  bool LockPreview = false;
  TUiLanguage Language = ulSystem;
  // As QFont::toString writes it; empty for the default font.
  std::string Font;
  // Filled areas of rotations take this colour.
  TColor Background = clWhite;
  // Reported only while OK applies the effect to the full-size source.
  TWorkerProgress Progress;
};

// Shows the dialog modally; true when the user pressed OK.
using TEffectsDialogRunner = std::function<bool(TImageProc& proc, TEffectsSession& session)>;
void RegisterEffectsDialog(TEffectsDialogRunner runner);
const TEffectsDialogRunner& EffectsDialogRunner();

// Writes the dialog's result back: through the selection's mask when the selection has a
// shape that leaves some pixel out, else the image becomes the result (taking its size).
class TImageMask;
void MergeEffectsResult(TBitmap& image, TBitmap& result, const TImageMask* mask, std::int32_t left,
                        std::int32_t top);
// Whether every pixel of the mask is set.
bool MaskCoversAll(const TImageMask& mask);

}  // namespace pictavo
