#include "printing/ui/layout_controls.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QToolButton>

#include "printing/layout_input.h"
#include "printing/ui/number_edit.h"

namespace pictavo {

namespace {

struct TPositionDef {
  const char* Arrow;
  TPrintText Hint;
};

const TPositionDef kPositions[9] = {
    {"\u2196", TPrintText::TopLeft},    {"\u2191", TPrintText::TopCenter},    {"\u2197", TPrintText::TopRight},
    {"\u2190", TPrintText::CenterLeft}, {"\u25cf", TPrintText::Center},       {"\u2192", TPrintText::CenterRight},
    {"\u2199", TPrintText::BottomLeft}, {"\u2193", TPrintText::BottomCenter}, {"\u2198", TPrintText::BottomRight},
};
constexpr int kCenter = 4;

}  // namespace

TLayoutControls::TLayoutControls(QWidget* owner, TMeasureUnit unit, TUiLanguage language)
    : QObject(owner), unit_(unit), language_(language) {
  const TPrintText marginHints[4] = {TPrintText::LeftMargin, TPrintText::TopMargin, TPrintText::RightMargin,
                                     TPrintText::BottomMargin};
  for (std::size_t i = 0; i < margins_.size(); ++i) margins_[i] = MakeEdit(owner, kLengthStep, 0, "1", marginHints[i]);

  sizeMode_ = new QComboBox(owner);
  for (TPrintText t : {TPrintText::Normal, TPrintText::FitToPage, TPrintText::StretchToPage, TPrintText::SpecifiedSize})
    sizeMode_->addItem(PrintText(language, t));
  sizeMode_->setToolTip(PrintText(language, TPrintText::LocationSize));
  sizeMode_->setAccessibleName(sizeMode_->toolTip());
  connect(sizeMode_, &QComboBox::currentIndexChanged, this, [this] {
    UpdateSizeDependents();
    emit Changed();
  });

  width_ = MakeEdit(owner, kLengthStep, 1, "6", TPrintText::Width);
  height_ = MakeEdit(owner, kLengthStep, 1, "4", TPrintText::Height);
  gamma_ = MakeEdit(owner, kGammaStep, 1, "1", TPrintText::GammaCorrection);
  BuildPositions(owner);
  AddSizeDependent(width_);
  AddSizeDependent(height_);
  SetSizeMode(smFitToPage);
}

TNumberEdit* TLayoutControls::MakeEdit(QWidget* owner, double step, double fallback, const char* text, TPrintText hint) {
  auto* edit = new TNumberEdit(step, fallback, text, owner);
  edit->setToolTip(PrintText(language_, hint));
  edit->setAccessibleName(edit->toolTip());
  connect(edit, &TNumberEdit::Edited, this, &TLayoutControls::Changed);
  return edit;
}

void TLayoutControls::BuildPositions(QWidget* owner) {
  positionGroup_ = new QButtonGroup(this);
  for (int i = 0; i < 9; ++i) {
    auto* button = new QToolButton(owner);
    button->setText(QString::fromUtf8(kPositions[i].Arrow));
    button->setToolTip(PrintText(language_, kPositions[i].Hint));
    button->setAccessibleName(button->toolTip());
    button->setCheckable(true);
    button->setAutoRaise(true);
    positionGroup_->addButton(button, i);
    positions_[std::size_t(i)] = button;
  }
  positions_[kCenter]->setChecked(true);
  connect(positionGroup_, &QButtonGroup::idClicked, this, &TLayoutControls::Changed);
}

void TLayoutControls::AddSizeDependent(QWidget* widget) {
  sizeDependents_ << widget;
  UpdateSizeDependents();
}

void TLayoutControls::UpdateSizeDependents() {
  const bool specified = sizeMode_->currentIndex() == smSpecifiedSize;
  for (QWidget* w : sizeDependents_) w->setEnabled(specified);
}

void TLayoutControls::SetSizeMode(TPrintSizeMode mode) { sizeMode_->setCurrentIndex(mode); }

TPrintLayout TLayoutControls::Layout() const {
  TLayoutInput input;
  input.Left = LeftMargin()->text().toStdString();
  input.Top = TopMargin()->text().toStdString();
  input.Right = RightMargin()->text().toStdString();
  input.Bottom = BottomMargin()->text().toStdString();
  input.Width = width_->text().toStdString();
  input.Height = height_->text().toStdString();
  input.Gamma = gamma_->text().toStdString();
  input.Position = positionGroup_->checkedId() < 0 ? kCenter : positionGroup_->checkedId();
  input.SizeMode = sizeMode_->currentIndex();
  return ReadLayout(input, unit_, TNumberEdit::DecimalPoint());
}

}  // namespace pictavo
