// The pages that are plain rows of fields are assembled here from their rows; the pages
// with behaviour of their own live in their own units.
#include "processing/ui/effects_page_set.h"

#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>

#include "imageio/language_table.h"
#include "processing/ui/equalization_page.h"
#include "processing/ui/fft_page.h"
#include "processing/ui/filter_page.h"
#include "processing/ui/hsv_page.h"
#include "processing/ui/slider_edit.h"

namespace pictavo {

namespace {

// Builds an accessor that returns a reference to one field of the parameter record, so that a
// bound control can both read and write that field. T is deduced from the member pointer; for
// example, &TEffectParams::Contrast gives p.Contrast.
template <typename T, typename M>
auto Ref(M T::*member) {
  return [member](TEffectParams& p) -> M& { return p.*member; };
}
// Reaches one level into a nested record. For example, Ref(&TEffectParams::Wave,
// &TWaveParams::Amplitude) reads and writes p.Wave.Amplitude.
template <typename S, typename M>
auto Ref(S TEffectParams::*outer, M S::*inner) {
  return [outer, inner](TEffectParams& p) -> M& { return (p.*outer).*inner; };
}

// Rows of pages that are a column of slider pairs.
struct TSliderRow {
  // Language-table index of the caption; Suffix is appended to the translated text without being
  // translated.
  int Text;
  const char* Suffix;
  // The slider's range, passed unchanged to AddSlider.
  int Minimum, Maximum;
  std::int32_t TEffectParams::*Member;
};

// Adds one slider row per entry, in list order, so the order of the initializer list is the order
// on the page.
void AddSliders(TEffectsPageWidget* page, QFormLayout* form, std::initializer_list<TSliderRow> rows) {
  for (const TSliderRow& r : rows) page->AddSlider(form, r.Text, r.Suffix, r.Minimum, r.Maximum, Ref(r.Member));
}

// Installs a vertical layout as the page's top-level layout, with the form on top and a stretch
// below so the rows stay at the top. A widget takes only one top-level layout, so each builder
// makes exactly one, either through this, through BoxFrame or on its own.
QFormLayout* Column(TEffectsPageWidget* page) {
  auto* column = new QVBoxLayout(page);
  auto* form = new QFormLayout;
  column->addLayout(form);
  column->addStretch();
  return form;
}

// The light's or the lens's box: left, top, width, height, moved by picks on the preview.
template <typename S>
QFormLayout* BoxFrame(TEffectsPageWidget* page, int frameText, S TEffectParams::*params, std::int32_t S::*x,
                      std::int32_t S::*y, std::int32_t S::*w, std::int32_t S::*h) {
  // The box's four spins share the range 0..32767 and the step 10. They are placed inside a
  // captioned frame instead of a bare form.
  auto* column = new QVBoxLayout(page);
  QFormLayout* form = page->AddFrame(column, frameText);
  column->addStretch();
  const std::pair<int, std::int32_t S::*> fields[] = {{utLeft, x}, {utTop, y}, {utWidth, w}, {utHeight, h}};
  for (const auto& [text, member] : fields) page->AddSpin(form, text, kColon, 0, 32767, 10, Ref(params, member));
  // Only x and y become the pick target, so a pick on the preview writes the clicked source pixel
  // into these two members and leaves the width and height as they are.
  page->SetPickTarget(Ref(params, x), Ref(params, y));
  return form;
}

void BuildContrast(TEffectsPageWidget* page) {
  // Both sliders run from -100 to 100 and use the plain colon suffix.
  AddSliders(page, Column(page), {{utContrast, kColon, -100, 100, &TEffectParams::Contrast},
                                  {utBrightness, kColon, -100, 100, &TEffectParams::Brightness}});
}

void BuildHsl(TEffectsPageWidget* page) {
  // The hue runs -180..180 and the other two run -100..100. The suffix carries the letter, so the
  // red caption, for example, reads as the table text followed by " (R):".
  AddSliders(page, Column(page), {{utHue, " (H):", -180, 180, &TEffectParams::HslHue},
                                  {utSaturation, " (S):", -100, 100, &TEffectParams::HslSaturation},
                                  {utLuminosity, " (L):", -100, 100, &TEffectParams::HslLuminosity}});
}

void BuildRgb(TEffectsPageWidget* page) {
  // All three channels share the range -255..255.
  AddSliders(page, Column(page), {{utRed, " (R):", -255, 255, &TEffectParams::Red},
                                  {utGreen, " (G):", -255, 255, &TEffectParams::Green},
                                  {utBlue, " (B):", -255, 255, &TEffectParams::Blue}});
}

void BuildBumpMap(TEffectsPageWidget* page) {
  using B = TBumpMapParams;
  // The light's box comes first, then the light colour and the share of the source image in
  // percent (0..100 in steps of 10).
  QFormLayout* form = BoxFrame(page, utLight, &TEffectParams::BumpMap, &B::LightX, &B::LightY, &B::LightWidth,
                               &B::LightHeight);
  page->AddColor(form, utColor, Ref(&TEffectParams::BumpMap, &B::LightColor));
  page->AddSpin(form, utOriginalImageQuantity, kPercent, 0, 100, 10, Ref(&TEffectParams::BumpMap, &B::SourcePercent));
}

void BuildLens(TEffectsPageWidget* page) {
  using L = TLensParams;
  QFormLayout* form =
      BoxFrame(page, utLens, &TEffectParams::Lens, &L::CenterX, &L::CenterY, &L::LensWidth, &L::LensHeight);
  // The refraction lives directly on TEffectParams and not inside Lens, so it uses the
  // one-argument Ref.
  page->AddSpin(form, utRefraction, kColon, 0, 32767, 1, Ref(&TEffectParams::RefractionEdit));
}

void BuildWave(TEffectsPageWidget* page) {
  using W = TWaveParams;
  // This page builds its own frame instead of using BoxFrame because the wave has no box and no
  // pick target. Its captions have an empty suffix, so they show no colon.
  auto* column = new QVBoxLayout(page);
  QFormLayout* form = page->AddFrame(column, utWave);
  column->addStretch();
  page->AddSpin(form, utAmplitude, "", 0, 32767, 1, Ref(&TEffectParams::Wave, &W::Amplitude));
  page->AddSpin(form, utWaveLength, "", 0, 32767, 1, Ref(&TEffectParams::Wave, &W::WaveLength));
  // The phase is limited to 0..359.
  page->AddSpin(form, utPhase, "", 0, 359, 1, Ref(&TEffectParams::Wave, &W::Phase));
  page->AddCheck(form, utReflective, Ref(&TEffectParams::Wave, &W::Reflective));
}

void BuildMorph(TEffectsPageWidget* page) {
  auto* column = new QVBoxLayout(page);
  QFormLayout* form = page->AddFrame(column, utMorphingFilters);
  column->addStretch();
  // The row index is the stored value: row 0 is the first item, utMaximum, and row 3 is the last,
  // utClosing.
  page->AddList(form, utFilter, {utMaximum, utMinimum, utOpening, utClosing}, Ref(&TEffectParams::MorphKind));
  page->AddSpin(form, utWindowSize, kColon, 1, 64, 1, Ref(&TEffectParams::MorphSize));
}

void BuildRotate(TEffectsPageWidget* page) {
  QFormLayout* form = Column(page);
  // Scale 100 goes to TSliderEdit together with the range -18000..18000. A tick every 500 slider
  // units gives 36000 / 500 = 72 intervals.
  TSliderEdit* angle = page->AddSlider(form, utRotate, kColon, -18000, 18000, Ref(&TEffectParams::RotateAngle), 100);
  angle->Slider()->setTickInterval(500);
  angle->Slider()->setTickPosition(QSlider::TicksBelow);
  // The two flip toggles sit side by side in one row. The row's label is captioned through the
  // page, so SetTexts retranslates it even though the row is added directly rather than through
  // AddRow.
  auto* flips = new QHBoxLayout;
  flips->addWidget(page->AddToggle(new QPushButton, utHorizontal, Ref(&TEffectParams::FlipHorizontal)));
  flips->addWidget(page->AddToggle(new QPushButton, utVertical, Ref(&TEffectParams::FlipVertical)));
  flips->addStretch();
  auto* label = new QLabel;
  page->Caption(label, utFlip);
  form->addRow(label, flips);
}

}  // namespace

// The four pages with behaviour of their own return at once. Every other page gets the generic
// widget and its builder. A page with no case in either switch comes back as an empty generic
// widget.
TEffectsPageWidget* CreateEffectsPage(TEffectsPage page, TEffectParams& params, QWidget* parent) {
  switch (page) {
    case epHsv: return new THsvPage(params, parent);
    case epUserFilter: return new TFilterPage(params, parent);
    case epEqualization: return new TEqualizationPage(params, parent);
    case epFft: return new TFftPage(params, parent);
    default: break;
  }
  auto* widget = new TEffectsPageWidget(page, params, parent);
  switch (page) {
    case epContrast: BuildContrast(widget); break;
    case epHsl: BuildHsl(widget); break;
    case epRgb: BuildRgb(widget); break;
    case epBumpMap: BuildBumpMap(widget); break;
    case epLens: BuildLens(widget); break;
    case epWave: BuildWave(widget); break;
    case epMorph: BuildMorph(widget); break;
    case epRotate: BuildRotate(widget); break;
    default: break;
  }
  return widget;
}

// Every page not listed here returns -1, so its caption must come from BuiltInPageCaption instead.
int PageCaptionText(TEffectsPage page) {
  switch (page) {
    case epContrast: return utContrast;
    case epUserFilter: return utUserFilter;
    case epEqualization: return utEqualization;
    case epBumpMap: return utBumpMap;
    case epLens: return utLens;
    case epWave: return utWave;
    case epMorph: return utMorphingFilters;
    case epRotate: return utRotate;
    default: return -1;
  }
}

// The pages named here and those named in PageCaptionText do not overlap, so each listed page gets
// its caption from exactly one of the two functions. Every other page returns the empty string.
const char* BuiltInPageCaption(TEffectsPage page) {
  switch (page) {
    case epHsv: return "HSV";
    case epHsl: return "HSL";
    case epRgb: return "RGB";
    case epFft: return "FFT";
    default: return "";
  }
}

}  // namespace pictavo
