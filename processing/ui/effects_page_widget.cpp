/*
 * Implements the base tab page, which collects three things while its controls are built: caption
 * entries that SetTexts replays, loaders that ShowParams replays, and signal connections that
 * write into the shared parameter record. Each Add method creates a control, places it in a form
 * row, registers its captions and binds it to one parameter through Bind. While ShowParams runs,
 * the loading flag makes the bound handlers and Edited do nothing, so filling the controls neither
 * writes back nor raises Changed. Captions only register, so every text stays empty until SetTexts
 * is first called. Derived pages override Pick, Apply, SourceChanged and PreviewRefreshed; the
 * base Apply hands the work to ApplyEffectPage.
 */
#include "processing/ui/effects_page_widget.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QSpinBox>

#include "imageio/language_table.h"
#include "processing/ui/color_picker.h"
#include "processing/ui/slider_edit.h"

namespace pictavo {

QString UiQString(TUiLanguage language, int index) {
  // The table yields a string_view that need not end in a null character, so the conversion passes
  // the length explicitly.
  const std::string_view text = UiText(language, index);
  return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

TEffectsPageWidget::TEffectsPageWidget(TEffectsPage page, TEffectParams& params, QWidget* parent)
    : QWidget(parent), page_(page), params_(params) {}

void TEffectsPageWidget::ShowParams() {
  // Loaders run in the order they were registered, so an OnShow added after a control's Bind sees
  // that control already loaded.
  loading_ = true;
  for (const auto& load : loaders_) load();
  loading_ = false;
}

void TEffectsPageWidget::SetTexts(TUiLanguage language) {
  // The text is looked up on every call, so switching the language rewrites every registered
  // caption. The untranslated suffix is appended after the looked-up text.
  for (const TCaptionEntry& c : captions_) c.Set(UiQString(language, c.Text) + c.Suffix);
}

bool TEffectsPageWidget::Pick(Qt::MouseButton, QPoint sourcePixel, TColor) {
  // A page with no pick target refuses the pick. Otherwise the page stores the pixel, refreshes
  // its spins through ShowParams (which raises nothing) and then raises Changed once. The mouse
  // button and the colour are ignored.
  if (!pickX_) return false;
  pickX_(params_) = sourcePixel.x();
  pickY_(params_) = sourcePixel.y();
  ShowParams();
  Edited();
  return true;
}

bool TEffectsPageWidget::Apply(TBitmap& target, const TPreviewMapping& mapping, bool, const TWorkerProgress& progress) {
  // The preview flag is ignored; the base page always reports success.
  ApplyEffectPage(page_, params_, target, mapping, progress);
  return true;
}

void TEffectsPageWidget::SourceChanged(const TBitmap&) {}
void TEffectsPageWidget::PreviewRefreshed(const TBitmap&) {}

void TEffectsPageWidget::SetPickTarget(TIntRef x, TIntRef y) {
  pickX_ = std::move(x);
  pickY_ = std::move(y);
}

void TEffectsPageWidget::Edited() {
  // This guard keeps loader-driven control changes from reaching the dialog.
  if (!loading_) emit Changed();
}

void TEffectsPageWidget::AddRow(QFormLayout* form, int text, const char* suffix, QWidget* field, QWidget* named) {
  auto* label = new QLabel;
  // The buddy is the named widget, so for a slider pair the label's mnemonic focuses the edit. The
  // accessible name gets the caption without the suffix.
  label->setBuddy(named);
  Caption(label, text, suffix);
  Caption([named](const QString& t) { named->setAccessibleName(t); }, text);
  form->addRow(label, field);
}

TSliderEdit* TEffectsPageWidget::AddSlider(QFormLayout* form, int text, const char* suffix, int minimum, int maximum,
                                           TIntRef ref, int scale) {
  auto* pair = new TSliderEdit(minimum, maximum, this, scale);
  AddRow(form, text, suffix, pair, pair->Edit());
  // SetValue is the loader and ValueChanged is the edit path.
  Bind(pair, &TSliderEdit::ValueChanged, ref, &TSliderEdit::SetValue);
  return pair;
}

QSpinBox* TEffectsPageWidget::AddSpin(QFormLayout* form, int text, const char* suffix, int minimum, int maximum,
                                      int step, TIntRef ref) {
  auto* spin = new QSpinBox;
  // QSpinBox::setValue clamps to this range. A parameter that is out of range is therefore shown
  // clamped, while the record keeps its value, because the resulting valueChanged arrives during
  // loading and is dropped.
  spin->setRange(minimum, maximum);
  spin->setSingleStep(step);
  AddRow(form, text, suffix, spin, spin);
  Bind(spin, &QSpinBox::valueChanged, ref, &QSpinBox::setValue);
  return spin;
}

QCheckBox* TEffectsPageWidget::AddCheck(QFormLayout* form, int text, TBoolRef ref) {
  auto* check = new QCheckBox;
  // The check box carries its own caption and spans the whole row, with no separate label.
  Caption(check, text);
  form->addRow(check);
  Bind(check, &QCheckBox::toggled, ref, &QCheckBox::setChecked);
  return check;
}

QListWidget* TEffectsPageWidget::AddList(QFormLayout* form, int text, const std::vector<int>& items, TIntRef ref) {
  auto* list = new QListWidget;
  // Items are language-table indexes, and the row index is the stored parameter value.
  for (int item : items) {
    auto* entry = new QListWidgetItem(list);
    Caption([entry](const QString& t) { entry->setText(t); }, item);
  }
  // The list is sized to fit every row plus 8 pixels; for example, 4 rows with a hint of 18 pixels
  // give 80.
  list->setMaximumHeight(list->sizeHintForRow(0) * int(items.size()) + 8);
  AddRow(form, text, kColon, list, list);
  // qOverload picks the int overload of setCurrentRow.
  Bind(list, &QListWidget::currentRowChanged, ref, qOverload<int>(&QListWidget::setCurrentRow));
  return list;
}

TColorPicker* TEffectsPageWidget::AddColor(QFormLayout* form, int text, TColorRef ref) {
  auto* picker = new TColorPicker;
  AddRow(form, text, kColon, picker, picker);
  Bind(picker, &TColorPicker::ColorChanged, ref, &TColorPicker::SetColor);
  return picker;
}

QAbstractButton* TEffectsPageWidget::AddToggle(QAbstractButton* button, int text, TBoolRef ref) {
  // The toggle is not added to any layout; the caller places the returned button.
  button->setCheckable(true);
  Caption(button, text);
  Bind(button, &QAbstractButton::toggled, ref, &QAbstractButton::setChecked);
  return button;
}

QFormLayout* TEffectsPageWidget::AddFrame(QLayout* into, int text) {
  // The group box goes into `into`, and the returned form becomes the frame's layout.
  auto* frame = new QGroupBox;
  Caption(frame, text);
  into->addWidget(frame);
  return new QFormLayout(frame);
}

void TEffectsPageWidget::Caption(QLabel* label, int text, const char* suffix) {
  Caption([label](const QString& t) { label->setText(t); }, text, suffix);
}

void TEffectsPageWidget::Caption(QAbstractButton* button, int text, const char* suffix) {
  Caption([button](const QString& t) { button->setText(t); }, text, suffix);
}

void TEffectsPageWidget::Caption(QGroupBox* box, int text) {
  // The spaces pad the title on both sides.
  Caption([box](const QString& t) { box->setTitle(" " + t + " "); }, text);
}

void TEffectsPageWidget::Caption(std::function<void(const QString&)> set, int text, const char* suffix) {
  // The entry is only stored here; its text is applied at the next SetTexts.
  captions_.push_back({std::move(set), text, suffix});
}

}  // namespace pictavo
