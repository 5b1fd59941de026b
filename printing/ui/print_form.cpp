/*
 * Lays out the compact print dialog on a grid: margins and positions on top, size and gamma below,
 * the preview spanning both rows on the right, and the buttons along the bottom. It only places
 * the shared controls; their values, the preview's refresh and printing are handled by
 * TPrintFormBase and TLayoutControls.
 */
#include "printing/ui/print_form.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "printing/ui/number_edit.h"

namespace pictavo {

TfrmPrint::TfrmPrint(const TImageIO& io, QPrinter& printer, TMeasureUnit unit, TUiLanguage language, QWidget* parent)
    : TPrintFormBase(io, printer, unit, language, false, parent) {
  auto* grid = new QGridLayout(this);
  grid->addWidget(BuildMargins(), 0, 0);
  grid->addWidget(BuildPositions(), 0, 1);
  grid->addWidget(BuildSize(), 1, 0);
  grid->addWidget(BuildGamma(), 1, 1);
  // Row 0, column 2, two rows tall and one column wide.
  grid->addWidget(BuildPreview(), 0, 2, 2, 1);
  grid->addWidget(BuildButtons(), 2, 0, 1, 3);
  // Only the preview column stretches, so enlarging the dialog grows the preview and leaves the
  // fields at their natural width.
  grid->setColumnStretch(2, 1);
}

// The buddy lets a mnemonic in the label text move focus to the edit. The label gets its parent
// when it is added to a grid.
QLabel* TfrmPrint::Label(TUiText text, QWidget* buddy) {
  auto* label = new QLabel(Text(text));
  label->setBuddy(buddy);
  return label;
}

QGroupBox* TfrmPrint::BuildMargins() {
  // The caption names the unit, since all four margins are typed in it.
  auto* group = new QGroupBox(MarginsCaption(Language(), Unit()));
  auto* grid = new QGridLayout(group);
  const TLayoutControls& c = Controls();
  // Top comes first here, although the controls store left first.
  grid->addWidget(Label(utTop, c.TopMargin()), 0, 0);
  grid->addWidget(c.TopMargin(), 0, 1);
  grid->addWidget(Label(utLeft, c.LeftMargin()), 1, 0);
  grid->addWidget(c.LeftMargin(), 1, 1);
  grid->addWidget(Label(utPrintRight, c.RightMargin()), 2, 0);
  grid->addWidget(c.RightMargin(), 2, 1);
  grid->addWidget(Label(utPrintBottom, c.BottomMargin()), 3, 0);
  grid->addWidget(c.BottomMargin(), 3, 1);
  return group;
}

QGroupBox* TfrmPrint::BuildPositions() {
  auto* group = new QGroupBox(GroupCaption(Language(), utPrintPosition));
  auto* grid = new QGridLayout(group);
  // i/3 and i%3 put index 4 in row 1, column 1, the centre, matching the order of the arrows.
  for (int i = 0; i < 9; ++i) grid->addWidget(Controls().PositionButton(i), i / 3, i % 3);
  return group;
}

QGroupBox* TfrmPrint::BuildSize() {
  auto* group = new QGroupBox(GroupCaption(Language(), utPrintSize));
  auto* grid = new QGridLayout(group);
  TLayoutControls& c = Controls();
  grid->addWidget(c.SizeMode(), 0, 0, 1, 3);
  int row = 1;
  // Each pair is a label text and the edit it names. The labels and unit texts join the size
  // dependents, so they grey out together with the edits outside "Specified size".
  for (auto [text, edit] : {std::pair{utWidth, c.WidthEdit()}, std::pair{utHeight, c.HeightEdit()}}) {
    QLabel* label = Label(text, edit);
    auto* unit = new QLabel(UnitText(Language(), Unit()));
    grid->addWidget(label, row, 0);
    grid->addWidget(edit, row, 1);
    grid->addWidget(unit, row, 2);
    c.AddSizeDependent(label);
    c.AddSizeDependent(unit);
    ++row;
  }
  return group;
}

QGroupBox* TfrmPrint::BuildGamma() {
  auto* group = new QGroupBox(GroupCaption(Language(), utPrintGammaCorrection));
  auto* grid = new QGridLayout(group);
  grid->addWidget(Label(utValue, Controls().Gamma()), 0, 0);
  grid->addWidget(Controls().Gamma(), 0, 1);
  return group;
}

QGroupBox* TfrmPrint::BuildPreview() {
  auto* group = new QGroupBox(GroupCaption(Language(), utPreview));
  auto* box = new QVBoxLayout(group);
  // The preview keeps at least 200x240 pixels, so the page has room to show when the dialog is
  // small.
  Preview().setMinimumSize(200, 240);
  box->addWidget(&Preview());
  return group;
}

QWidget* TfrmPrint::BuildButtons() {
  auto* row = new QWidget;
  auto* box = new QHBoxLayout(row);
  box->setContentsMargins(0, 0, 0, 0);
  // The stretch comes first, which pushes the buttons to the right.
  box->addStretch();
  auto* ok = new QPushButton(Text(utOk));
  ok->setDefault(true);
  auto* cancel = new QPushButton(Text(utCancel));
  auto* setup = new QPushButton(Text(utPrintSetup));
  for (QPushButton* b : {ok, cancel, setup}) box->addWidget(b);
  // The dialog closes with OK only when a page was printed. After a failure or a cancelled file
  // choice, it stays open.
  connect(ok, &QPushButton::clicked, this, [this] {
    if (PrintNow()) accept();
  });
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  // Setup keeps the dialog open and refreshes the preview for the new page.
  connect(setup, &QPushButton::clicked, this, &TPrintFormBase::PrintSetup);
  return row;
}

}  // namespace pictavo
