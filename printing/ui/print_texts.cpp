/*
 * Turns the language table's UTF-8 texts into QString and builds the print forms' captions from
 * them, padding group captions with spaces.
 */
#include "printing/ui/print_texts.h"

namespace pictavo {

QString PrintText(TUiLanguage language, TUiText text) {
  const std::string_view s = UiText(language, text);
  // The size is passed explicitly, so the view needs no terminating zero.
  return QString::fromUtf8(s.data(), qsizetype(s.size()));
}

QString GroupCaption(TUiLanguage language, TUiText text) { return ' ' + PrintText(language, text) + ' '; }

QString MarginsCaption(TUiLanguage language, TMeasureUnit unit) {
  const QString margins = ' ' + PrintText(language, utPrintMargins);
  // Centimetres always use the fixed text "(Cm)"; only the inches label comes from the language
  // table.
  return unit == muCm ? margins + " (Cm) " : margins + " (" + PrintText(language, utPrintInches) + ") ";
}

QString UnitText(TUiLanguage language, TMeasureUnit unit) {
  return unit == muCm ? QString("Cm") : PrintText(language, utPrintInches);
}

}  // namespace pictavo
