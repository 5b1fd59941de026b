/*
 * Builds one row of dialog texts per built-in language at compile time and hands a row out by
 * language. Each row is filled from a list of index and text pairs, and an index the list leaves
 * out stays empty. UiText in language_table.cpp reads an empty entry as untranslated and shows the
 * English one. English names every index the table fills, the other languages only a few common
 * words, and ulSystem and ulUser have no row here.
 */
#include "imageio/language_texts.h"

#include <initializer_list>

namespace pictavo {

namespace {

// Each text views a string literal, whose storage lasts for the whole program, so the views a row
// hands out never dangle.
struct TUiEntry {
  TUiText Index;
  std::string_view Text;
};

// Being consteval, every call runs at compile time, so each row is a constant.
consteval TUiRow MakeRow(std::initializer_list<TUiEntry> entries) {
  // Value-initialized, so every slot the list does not name starts as an empty view; this is how
  // free slots and untranslated words end up empty.
  TUiRow row{};
  // Entries are stored in list order, so if an index appeared twice the later text would stand.
  // Otherwise the order does not matter, which lets the lists group texts by dialog.
  for (const TUiEntry& e : entries) row[e.Index] = e.Text;
  return row;
}

// The fallback for every other row. The free slots 40, 83, 87 and 119 are empty here too, so
// UiText gives an empty text for them in every language.
constexpr TUiRow kEnglish = MakeRow({
    {utPreview, "Preview"},
    {utOriginal, "Original"},
    {utResult, "Result"},
    {utOk, "OK"},
    {utCancel, "Cancel"},
    {utLockPreview, "Lock preview"},
    {utCopyResultToOriginal, "Copy Result to Original"},
    {utContrast, "Contrast"},
    {utBrightness, "Brightness"},
    {utHue, "Hue"},
    {utSaturation, "Saturation"},
    {utValue, "Value"},
    {utBaseColor, "Base color"},
    {utNewColor, "New color"},
    {utLuminosity, "Luminosity"},
    {utRed, "Red"},
    {utGreen, "Green"},
    {utBlue, "Blue"},
    {utFilterValues, "Filter values"},
    {utPresets, "Presets"},
    {utDivisor, "Divisor"},
    {utLoad, "Load"},
    {utSave, "Save"},
    {utEqualization, "Equalization"},
    {utThreshold, "Threshold"},
    {utEqualize, "Equalize"},
    {utHistogram, "Histogram"},
    {utGray, "Gray"},
    {utLight, "Light"},
    {utLeft, "Left"},
    {utTop, "Top"},
    {utWidth, "Width"},
    {utHeight, "Height"},
    {utColor, "Color"},
    {utOriginalImageQuantity, "Original image quantity"},
    {utLens, "Lens"},
    {utRefraction, "Refraction"},
    {utGrayScale, "Gray scale"},
    {utFilter, "Filter"},
    {utWave, "Wave"},
    {utAmplitude, "Amplitude"},
    {utWaveLength, "Wave length"},
    {utPhase, "Phase"},
    {utReflective, "Reflective"},
    {utUserFilter, "User filter"},
    {utMorphingFilters, "Morphing filters"},
    {utWindowSize, "Window size"},
    {utMaximum, "Maximum"},
    {utMinimum, "Minimum"},
    {utOpening, "Opening"},
    {utClosing, "Closing"},
    {utRotate, "Rotate"},
    {utFlip, "Flip"},
    {utHorizontal, "Horizontal"},
    {utVertical, "Vertical"},
    {utSelectRegionToClean, "Select the region to clean"},
    {utClear, "Clear"},
    {utReset, "Reset"},
    {utLoadFilter, "Load filter"},
    {utSaveFilter, "Save filter"},
    {utBumpMap, "Bump map"},

    {utParamsCaption, "Paramters preview"},
    {utParamsQuality, "&Quality:"},
    {utParamsPhotometric, "P&hotometric:"},
    {utParamsDctMethod, "&DCT method:"},
    {utParamsSmoothing, "&Smoothing factor:"},
    {utParamsOptimalHuffman, "O&ptimal Huffman tables"},
    {utParamsProgressive, "P&rogressive"},
    {utParamsColors, "&Colors:"},
    {utParamsCompression, "Compression:"},
    {utParamsImageIndex, "&Image index:"},
    {utParamsXPos, "&X position:"},
    {utParamsYPos, "&Y position:"},
    {utParamsName, "&Name:"},
    {utParamsDescription, "&Description:"},
    {utParamsPageName, "Page na&me:"},
    {utParamsPage, "Pa&ge:"},
    {utParamsOf, "o&f"},
    {utParamsDelayTime, "De&lay time (1/100 s):"},
    {utParamsTransparent, "&Transparent"},
    {utParamsTransparentColor, "Transparent c&olor:"},
    {utParamsInterlaced, "&Interlaced"},
    {utParamsBackground, "&Background:"},
    {utParamsFilter, "&Filter:"},
    {utParamsCompressionLevel, "Compression &level:"},
    {utParamsUncompressed, "UNCOMPRESSED"},
    {utParamsEncodedSize, "Encoded size:"},
    {utParamsBytes, "bytes"},

    {utPrint, "Print"},
    {utPrintMargins, "Margins"},
    {utPrintInches, "inches"},
    {utPrintRight, "Right"},
    {utPrintBottom, "Bottom"},
    {utPrintPosition, "Position"},
    {utPrintSize, "Size"},
    {utPrintNormal, "Normal"},
    {utPrintFitToPage, "Fit to page"},
    {utPrintStretchToPage, "Stretch to page"},
    {utPrintSpecifiedSize, "Specified size"},
    {utPrintGammaCorrection, "Gamma correction"},
    {utPrintSetup, "Print Setup"},
    {utPrintLeftMargin, "Left Margin"},
    {utPrintTopMargin, "Top Margin"},
    {utPrintRightMargin, "Right Margin"},
    {utPrintBottomMargin, "Bottom Margin"},
    {utPrintLocationSize, "Location/size"},
    {utPrintTopLeft, "Top Left"},
    {utPrintTopCenter, "Top Center"},
    {utPrintTopRight, "Top Right"},
    {utPrintCenterLeft, "Center Left"},
    {utPrintCenter, "Center"},
    {utPrintCenterRight, "Center Right"},
    {utPrintBottomLeft, "Bottom Left"},
    {utPrintBottomCenter, "Bottom Center"},
    {utPrintBottomRight, "Bottom Right"},
    {utPrintClose, "Close"},
});

// Translations cover the most common words only; every other entry falls back to English.
constexpr TUiRow kItalian = MakeRow({
    {utPreview, "Anteprima"}, {utOriginal, "Originale"}, {utResult, "Risultato"},
    {utCancel, "Annulla"}, {utSave, "Salva"}, {utPrint, "Stampa"}, {utPrintClose, "Chiudi"},
});
// Every translated row names the same seven indices, except Spanish, which adds utOk. The
// lock-preview button, every format-parameters label and most print labels therefore stay in
// English.
constexpr TUiRow kGerman = MakeRow({
    {utPreview, "Vorschau"}, {utOriginal, "Original"}, {utResult, "Ergebnis"},
    {utCancel, "Abbrechen"}, {utSave, "Speichern"}, {utPrint, "Drucken"}, {utPrintClose, "Schließen"},
});
// Spanish alone translates utOk, as "Aceptar"; the other translated rows leave it out and show
// "OK".
constexpr TUiRow kSpanish = MakeRow({
    {utPreview, "Vista previa"}, {utOriginal, "Original"}, {utResult, "Resultado"},
    {utOk, "Aceptar"}, {utCancel, "Cancelar"}, {utSave, "Guardar"}, {utPrint, "Imprimir"},
    {utPrintClose, "Cerrar"},
});
constexpr TUiRow kFrench = MakeRow({
    {utPreview, "Aperçu"}, {utOriginal, "Original"}, {utResult, "Résultat"},
    {utCancel, "Annuler"}, {utSave, "Enregistrer"}, {utPrint, "Imprimer"}, {utPrintClose, "Fermer"},
});
constexpr TUiRow kPortuguese = MakeRow({
    {utPreview, "Pré-visualização"}, {utOriginal, "Original"}, {utResult, "Resultado"},
    {utCancel, "Cancelar"}, {utSave, "Guardar"}, {utPrint, "Imprimir"}, {utPrintClose, "Fechar"},
});
// Greek and Russian letters take two bytes each in UTF-8, so a text's byte length exceeds its
// letter count; "Печать" is six letters and twelve bytes.
constexpr TUiRow kGreek = MakeRow({
    {utPreview, "Προεπισκόπηση"}, {utOriginal, "Αρχική"}, {utResult, "Αποτέλεσμα"},
    {utCancel, "Άκυρο"}, {utSave, "Αποθήκευση"}, {utPrint, "Εκτύπωση"}, {utPrintClose, "Κλείσιμο"},
});
constexpr TUiRow kRussian = MakeRow({
    {utPreview, "Просмотр"}, {utOriginal, "Оригинал"}, {utResult, "Результат"},
    {utCancel, "Отмена"}, {utSave, "Сохранить"}, {utPrint, "Печать"}, {utPrintClose, "Закрыть"},
});
constexpr TUiRow kDutch = MakeRow({
    {utPreview, "Voorbeeld"}, {utOriginal, "Origineel"}, {utResult, "Resultaat"},
    {utCancel, "Annuleren"}, {utSave, "Opslaan"}, {utPrint, "Afdrukken"}, {utPrintClose, "Sluiten"},
});

}  // namespace

// The returned row has static storage and stays valid for the whole program. English always has a
// row, which lets UiText dereference it without a check.
const TUiRow* BuiltInUiTexts(TUiLanguage language) {
  switch (language) {
    case ulEnglish: return &kEnglish;
    case ulItalian: return &kItalian;
    case ulGerman: return &kGerman;
    case ulSpanish: return &kSpanish;
    case ulFrench: return &kFrench;
    case ulPortuguese: return &kPortuguese;
    case ulGreek: return &kGreek;
    case ulRussian: return &kRussian;
    case ulDutch: return &kDutch;
    // ulSystem has to be resolved to a concrete language first, and ulUser's texts live in
    // language_table.cpp, so neither has a built-in row.
    case ulSystem:
    case ulUser: break;
  }
  // Also reached by any value outside the enumerators; UiText meets null with the English text.
  return nullptr;
}

}  // namespace pictavo
