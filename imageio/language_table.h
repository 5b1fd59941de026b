#pragma once
// The texts of the effects, parameters and print dialogs in every language they speak.
// Each language has kUiTextCount entries; the entry of a text is its language's ordinal
// times kUiTextCount plus the text's index. Texts are UTF-8.
#include <string>
#include <string_view>

#include "imageio/image_io.h"

namespace pictavo {

constexpr int kUiTextCount = 120;

// Every index the table fills. The gaps are free slots. The print forms share "Preview",
// "OK", "Cancel", "Left", "Top", "Width", "Height" and "Value" with the effects dialog.
enum TUiText : int {
  // Effects dialog.
  utPreview = 0,
  utOriginal = 1,
  utResult = 2,
  utOk = 3,
  utCancel = 4,
  utLockPreview = 5,
  utCopyResultToOriginal = 6,
  utContrast = 7,
  utBrightness = 8,
  utHue = 9,
  utSaturation = 10,
  utValue = 11,
  utBaseColor = 12,
  utNewColor = 13,
  utLuminosity = 14,
  utRed = 15,
  utGreen = 16,
  utBlue = 17,
  utFilterValues = 18,
  utPresets = 19,
  utDivisor = 20,
  utLoad = 21,
  utSave = 22,
  utEqualization = 23,
  utThreshold = 24,
  utEqualize = 25,
  utHistogram = 26,
  utGray = 27,
  utLight = 28,
  utLeft = 29,
  utTop = 30,
  utWidth = 31,
  utHeight = 32,
  utColor = 33,
  utOriginalImageQuantity = 34,
  utLens = 35,
  utRefraction = 36,
  utGrayScale = 41,
  utFilter = 66,
  utWave = 67,
  utAmplitude = 68,
  utWaveLength = 69,
  utPhase = 70,
  utReflective = 71,
  utUserFilter = 72,
  utMorphingFilters = 73,
  utWindowSize = 74,
  utMaximum = 75,
  utMinimum = 76,
  utOpening = 77,
  utClosing = 78,
  utRotate = 79,
  utFlip = 80,
  utHorizontal = 81,
  utVertical = 82,
  utSelectRegionToClean = 84,
  utClear = 85,
  utReset = 86,
  utLoadFilter = 88,
  utSaveFilter = 89,
  utBumpMap = 90,

  // Format-parameters dialog.
  utParamsUncompressed = 37,
  utParamsEncodedSize = 38,
  utParamsBytes = 39,
  utParamsCaption = 42,
  utParamsQuality = 43,
  utParamsPhotometric = 44,
  utParamsDctMethod = 45,
  utParamsSmoothing = 46,
  utParamsOptimalHuffman = 47,
  utParamsProgressive = 48,
  utParamsColors = 49,
  utParamsCompression = 50,
  utParamsImageIndex = 51,
  utParamsXPos = 52,
  utParamsYPos = 53,
  utParamsName = 54,
  utParamsDescription = 55,
  utParamsPageName = 56,
  utParamsPage = 57,
  utParamsOf = 58,
  utParamsDelayTime = 59,
  utParamsTransparent = 60,
  utParamsTransparentColor = 61,
  utParamsInterlaced = 62,
  utParamsBackground = 63,
  utParamsFilter = 64,
  utParamsCompressionLevel = 65,

  // Print dialog and print preview.
  utPrint = 91,
  utPrintMargins = 92,
  utPrintInches = 93,
  utPrintRight = 94,
  utPrintBottom = 95,
  utPrintPosition = 96,
  utPrintSize = 97,
  utPrintNormal = 98,
  utPrintFitToPage = 99,
  utPrintStretchToPage = 100,
  utPrintSpecifiedSize = 101,
  utPrintGammaCorrection = 102,
  utPrintSetup = 103,
  utPrintLeftMargin = 104,
  utPrintTopMargin = 105,
  utPrintRightMargin = 106,
  utPrintBottomMargin = 107,
  utPrintLocationSize = 108,
  utPrintTopLeft = 109,
  utPrintTopCenter = 110,
  utPrintTopRight = 111,
  utPrintCenterLeft = 112,
  utPrintCenter = 113,
  utPrintCenterRight = 114,
  utPrintBottomLeft = 115,
  utPrintBottomCenter = 116,
  utPrintBottomRight = 117,
  utPrintClose = 118,
};

// The text at index in language: an untranslated (empty) entry falls back to English,
// ulSystem speaks the user's locale, ulUser the texts SetUserUiText filled. An index
// outside 0..kUiTextCount-1 gives an empty text. A view of a ulUser entry stays valid
// until that entry is set again.
std::string_view UiText(TUiLanguage language, int index);

// ulSystem becomes the language of the POSIX locale (LC_ALL, else LC_MESSAGES, else
// LANG): German, Greek, Spanish, French, Italian, Dutch, Portuguese or Russian by the
// locale's language code, English for any other. Other values stand as they are.
TUiLanguage ResolveUiLanguage(TUiLanguage language);

// Fills one ulUser entry; an index outside the table is ignored.
void SetUserUiText(int index, std::string text);

}  // namespace pictavo
