#include "printing/ui/print_texts.h"

namespace pictavo {

namespace {

const char* EnglishText(TPrintText text) {
  switch (text) {
    case TPrintText::Print: return "Print";
    case TPrintText::Margins: return "Margins";
    case TPrintText::Inches: return "inches";
    case TPrintText::Top: return "Top";
    case TPrintText::Left: return "Left";
    case TPrintText::Right: return "Right";
    case TPrintText::Bottom: return "Bottom";
    case TPrintText::Position: return "Position";
    case TPrintText::Size: return "Size";
    case TPrintText::Normal: return "Normal";
    case TPrintText::FitToPage: return "Fit to page";
    case TPrintText::StretchToPage: return "Stretch to page";
    case TPrintText::SpecifiedSize: return "Specified size";
    case TPrintText::Width: return "Width";
    case TPrintText::Height: return "Height";
    case TPrintText::GammaCorrection: return "Gamma correction";
    case TPrintText::Value: return "Value";
    case TPrintText::Preview: return "Preview";
    case TPrintText::Ok: return "OK";
    case TPrintText::Cancel: return "Cancel";
    case TPrintText::PrintSetup: return "Print Setup";
    case TPrintText::LeftMargin: return "Left Margin";
    case TPrintText::TopMargin: return "Top Margin";
    case TPrintText::RightMargin: return "Right Margin";
    case TPrintText::BottomMargin: return "Bottom Margin";
    case TPrintText::LocationSize: return "Location/size";
    case TPrintText::TopLeft: return "Top Left";
    case TPrintText::TopCenter: return "Top Center";
    case TPrintText::TopRight: return "Top Right";
    case TPrintText::CenterLeft: return "Center Left";
    case TPrintText::Center: return "Center";
    case TPrintText::CenterRight: return "Center Right";
    case TPrintText::BottomLeft: return "Bottom Left";
    case TPrintText::BottomCenter: return "Bottom Center";
    case TPrintText::BottomRight: return "Bottom Right";
    case TPrintText::Close: return "Close";
  }
  return "";
}

}  // namespace

QString PrintText(TUiLanguage, TPrintText text) { return QString::fromUtf8(EnglishText(text)); }

QString GroupCaption(TUiLanguage language, TPrintText text) { return ' ' + PrintText(language, text) + ' '; }

QString MarginsCaption(TUiLanguage language, TMeasureUnit unit) {
  const QString margins = ' ' + PrintText(language, TPrintText::Margins);
  return unit == muCm ? margins + " (Cm) " : margins + " (" + PrintText(language, TPrintText::Inches) + ") ";
}

QString UnitText(TUiLanguage language, TMeasureUnit unit) {
  return unit == muCm ? QString("Cm") : PrintText(language, TPrintText::Inches);
}

}  // namespace pictavo
