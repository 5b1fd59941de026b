/*
 * Builds the print controls both forms share: four margin edits, a size-mode list with width and
 * height, a gamma edit and nine checkable position buttons. It turns their current text and
 * choices into a layout in inches. Every edit, position click and size-mode change is forwarded
 * through Changed, which the forms connect to the preview. The widgets are parented to the owner
 * form, so the form places them and deletes them. The list of size-dependent widgets is used only
 * to switch their enabled state.
 */
#include "printing/ui/layout_controls.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QToolButton>

#include "printing/layout_input.h"
#include "printing/ui/number_edit.h"

namespace pictavo {

namespace {

// One position button: the arrow glyph shown on it and its tool tip text.
struct TPositionDef {
  const char* Arrow;
  TUiText Hint;
};

// The entries run row by row from the top left, the same order as Position in the layout input and
// the ids in the button group.
const TPositionDef kPositions[9] = {
    {"\u2196", utPrintTopLeft},    {"\u2191", utPrintTopCenter},    {"\u2197", utPrintTopRight},
    {"\u2190", utPrintCenterLeft}, {"\u25cf", utPrintCenter},       {"\u2192", utPrintCenterRight},
    {"\u2199", utPrintBottomLeft}, {"\u2193", utPrintBottomCenter}, {"\u2198", utPrintBottomRight},
};
// The index of the middle button: the starting position, and the one used when no button is
// checked.
constexpr int kCenter = 4;

}  // namespace

TLayoutControls::TLayoutControls(QWidget* owner, TMeasureUnit unit, TUiLanguage language)
    : QObject(owner), unit_(unit), language_(language) {
  // The hints are in the order of margins_, which the accessors read as left, top, right, bottom.
  const TUiText marginHints[4] = {utPrintLeftMargin, utPrintTopMargin, utPrintRightMargin, utPrintBottomMargin};
  for (std::size_t i = 0; i < margins_.size(); ++i) margins_[i] = MakeEdit(owner, kLengthStep, 0, "1", marginHints[i]);

  sizeMode_ = new QComboBox(owner);
  for (TUiText t : {utPrintNormal, utPrintFitToPage, utPrintStretchToPage, utPrintSpecifiedSize})
    sizeMode_->addItem(PrintText(language, t));
  sizeMode_->setToolTip(PrintText(language, utPrintLocationSize));
  sizeMode_->setAccessibleName(sizeMode_->toolTip());
  // Any index change, whether from the user or from SetSizeMode, first refreshes the dependent
  // widgets' enabled state and then notifies.
  connect(sizeMode_, &QComboBox::currentIndexChanged, this, [this] {
    UpdateSizeDependents();
    emit Changed();
  });

  width_ = MakeEdit(owner, kLengthStep, 1, "6", utWidth);
  height_ = MakeEdit(owner, kLengthStep, 1, "4", utHeight);
  gamma_ = MakeEdit(owner, kGammaStep, 1, "1", utPrintGammaCorrection);
  BuildPositions(owner);
  // Each call refreshes the enabled state at once, so a widget added later starts out matching the
  // current mode.
  AddSizeDependent(width_);
  AddSizeDependent(height_);
  // The mode is set through the combo box itself, so the same path as a user's choice updates the
  // dependent widgets.
  SetSizeMode(smFitToPage);
}

// The tool tip doubles as the accessible name. Every text change, typed or stepped, re-emits
// Changed.
TNumberEdit* TLayoutControls::MakeEdit(QWidget* owner, double step, double fallback, const char* text, TUiText hint) {
  auto* edit = new TNumberEdit(step, fallback, text, owner);
  edit->setToolTip(PrintText(language_, hint));
  edit->setAccessibleName(edit->toolTip());
  connect(edit, &TNumberEdit::Edited, this, &TLayoutControls::Changed);
  return edit;
}

// Each button's id in the group is its index in kPositions. The group is exclusive, so checking
// one button unchecks the others.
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
  // The button is checked directly, which emits no idClicked, so the starting position raises no
  // Changed.
  positions_[kCenter]->setChecked(true);
  // Only clicks notify; a position set in code would not emit Changed.
  connect(positionGroup_, &QButtonGroup::idClicked, this, &TLayoutControls::Changed);
}

void TLayoutControls::AddSizeDependent(QWidget* widget) {
  sizeDependents_ << widget;
  UpdateSizeDependents();
}

// Only "Specified size" enables them. Every other mode disables width, height and any labels a
// form has added.
void TLayoutControls::UpdateSizeDependents() {
  const bool specified = sizeMode_->currentIndex() == smSpecifiedSize;
  for (QWidget* w : sizeDependents_) w->setEnabled(specified);
}

void TLayoutControls::SetSizeMode(TPrintSizeMode mode) { sizeMode_->setCurrentIndex(mode); }

// Reads the raw text of each field. Parsing, fallbacks and unit conversion happen in ReadLayout,
// using the locale's separator.
TPrintLayout TLayoutControls::Layout() const {
  TLayoutInput input;
  input.Left = LeftMargin()->text().toStdString();
  input.Top = TopMargin()->text().toStdString();
  input.Right = RightMargin()->text().toStdString();
  input.Bottom = BottomMargin()->text().toStdString();
  input.Width = width_->text().toStdString();
  input.Height = height_->text().toStdString();
  input.Gamma = gamma_->text().toStdString();
  // checkedId is -1 when no button is checked, and the centre is used then.
  input.Position = positionGroup_->checkedId() < 0 ? kCenter : positionGroup_->checkedId();
  input.SizeMode = sizeMode_->currentIndex();
  return ReadLayout(input, unit_, TNumberEdit::DecimalPoint());
}

}  // namespace pictavo
