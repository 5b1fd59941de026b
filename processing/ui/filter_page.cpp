/*
 * Implements the user-filter page: a 3 by 3 coefficient grid, a divisor edit, load and save
 * buttons, and a list of preset filters. Coefficient spins and the divisor edit write into
 * Params().Filter as the user edits them. A preset click or a loaded .flt file replaces the whole
 * filter, then ShowParams refreshes the fields and Edited raises Changed. The load and save
 * captions are kept as strings to title the file dialogs and the error boxes.
 */
#include "processing/ui/filter_page.h"

#include <QFileDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QSpinBox>
#include <algorithm>
#include <climits>

#include "imageio/language_table.h"
#include "imageio/stream.h"
#include "processing/effects/filter_file.h"

namespace pictavo {

namespace {

constexpr char kFilterPattern[] = "Filter (*.flt)";

// A coefficient takes any 32-bit value typed; its arrows step within -100..100.
class TCoefficientSpin : public QSpinBox {
 public:
  TCoefficientSpin() {
    // The full int range lets any typed value through; only the arrows are limited.
    setRange(INT_MIN, INT_MAX);
    setMinimumWidth(72);
  }
  // Steps are clamped, so from 500 one step up gives clamp(501, -100, 100) = 100.
  void stepBy(int steps) override { setValue(std::clamp(value() + steps, -100, 100)); }

 protected:
  StepEnabled stepEnabled() const override {
    StepEnabled e = StepNone;
    // The arrows are disabled at and beyond the limits: up at 100 or more, and down at -100 or
    // less.
    if (value() < 100) e |= StepUpEnabled;
    if (value() > -100) e |= StepDownEnabled;
    return e;
  }
};

}  // namespace

TFilterPage::TFilterPage(TEffectParams& params, QWidget* parent) : TEffectsPageWidget(epUserFilter, params, parent) {
  auto* row = new QHBoxLayout(this);
  auto* values = new QGroupBox;
  Caption(values, utFilterValues);
  values->setLayout(BuildValues());
  row->addWidget(values);

  auto* presetFrame = new QGroupBox;
  Caption(presetFrame, utPresets);
  presets_ = new QListWidget;
  // The list rows follow FilterPresets() order, and the click handler relies on that to map a row
  // to its preset.
  for (const TFilterPreset& p : FilterPresets()) presets_->addItem(p.Name);
  (new QVBoxLayout(presetFrame))->addWidget(presets_);
  row->addWidget(presetFrame);
  connect(presets_, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
    Params().Filter = FilterPresets()[std::size_t(presets_->row(item))].Filter;
    ShowParams();
    Edited();
  });
  Caption([this](const QString& t) { loadTitle_ = t; }, utLoadFilter);
  Caption([this](const QString& t) { saveTitle_ = t; }, utSaveFilter);
  OnShow([this] {
    // Setting the spins raises valueChanged, which the Loading guard drops.
    for (int i = 0; i < 9; ++i) coefficients_[i]->setValue(Params().Filter.Coefficients[std::size_t(i)]);
    divisor_->setText(QString::number(Params().Filter.Divisor));
  });
  // A reset of the page selects "None" again.
  OnShow([this] {
    // Otherwise the list's current row is left as it is.
    if (Params().Filter == FilterPresets().front().Filter) presets_->setCurrentRow(0);
  });
}

QLayout* TFilterPage::BuildValues() {
  auto* grid = new QGridLayout;
  for (int i = 0; i < 9; ++i) {
    auto* spin = new TCoefficientSpin;
    // Row and column are 1-based; for example, i = 5 gives "Coefficient 2, 3".
    spin->setAccessibleName(QString("Coefficient %1, %2").arg(i / 3 + 1).arg(i % 3 + 1));
    grid->addWidget(spin, i / 3, i % 3);
    coefficients_[i] = spin;
    connect(spin, &QSpinBox::valueChanged, this, [this, i](int v) {
      if (Loading()) return;
      Params().Filter.Coefficients[std::size_t(i)] = v;
      Edited();
    });
  }
  auto* divisorLabel = new QLabel;
  Caption(divisorLabel, utDivisor);
  divisor_ = new QLineEdit;
  divisorLabel->setBuddy(divisor_);
  Caption([this](const QString& t) { divisor_->setAccessibleName(t); }, utDivisor);
  // textEdited is raised only by typing, not by the loader's setText, so no Loading guard is
  // needed. Text that is empty or not a number stores 1; for example, "abc" stores 1 and " 8 "
  // stores 8, while the field keeps showing what was typed.
  connect(divisor_, &QLineEdit::textEdited, this, [this](const QString& text) {
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    Params().Filter.Divisor = ok ? v : 1;
    Edited();
  });
  grid->addWidget(divisorLabel, 3, 0);
  // The divisor edit spans the two right columns, and row 5's stretch keeps the grid at the top.
  grid->addWidget(divisor_, 3, 1, 1, 2);
  auto* load = new QPushButton;
  auto* save = new QPushButton;
  Caption(load, utLoad);
  Caption(save, utSave);
  connect(load, &QPushButton::clicked, this, &TFilterPage::AskLoad);
  connect(save, &QPushButton::clicked, this, &TFilterPage::AskSave);
  grid->addWidget(load, 4, 0);
  grid->addWidget(save, 4, 1);
  grid->setRowStretch(5, 1);
  return grid;
}

bool TFilterPage::LoadFrom(const QString& path) {
  // Reading into a local filter first means a failed load leaves the parameters unchanged. Only
  // EStreamError is caught.
  TConvolutionFilter filter;
  try {
    LoadFilterFile(path.toStdString(), filter);
  } catch (const EStreamError& e) {
    QMessageBox::critical(this, loadTitle_, QString::fromStdString(e.what()));
    return false;
  }
  Params().Filter = filter;
  ShowParams();
  Edited();
  return true;
}

bool TFilterPage::SaveTo(const QString& path) {
  try {
    // On an EStreamError the error is shown under the save title and false is returned.
    SaveFilterFile(path.toStdString(), Params().Filter);
  } catch (const EStreamError& e) {
    QMessageBox::critical(this, saveTitle_, QString::fromStdString(e.what()));
    return false;
  }
  return true;
}

void TFilterPage::AskLoad() {
  QFileDialog dialog(this, loadTitle_, QString(), kFilterPattern);
  // ExistingFile lets the dialog accept only a file that exists; LoadFrom runs only for an
  // accepted dialog with a selection.
  dialog.setFileMode(QFileDialog::ExistingFile);
  dialog.setDefaultSuffix("flt");
  if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()) LoadFrom(dialog.selectedFiles().first());
}

void TFilterPage::AskSave() {
  QFileDialog dialog(this, saveTitle_, QString(), kFilterPattern);
  // With a bare name, the default suffix gives the saved file ".flt".
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setDefaultSuffix("flt");
  if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()) SaveTo(dialog.selectedFiles().first());
}

}  // namespace pictavo
