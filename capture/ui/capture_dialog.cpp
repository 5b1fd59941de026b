/*
 * Builds the Screen Capture dialog. It has four radio items in a button group whose ids are the
 * items' positions, a delay spin box, and Capture and Cancel buttons that accept or reject the
 * dialog. Kind and SetKind convert between those ids and TCaptureKind, so the item list must stay
 * in the enum's order.
 */
#include "capture/ui/capture_dialog.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace pictavo {

TfrmCapture::TfrmCapture(QWidget* parent)
    : QDialog(parent),
      RadioGroup1(new QGroupBox("Select Capture Option")),
      Label1(new QLabel("Capture delay in seconds for Complete Screen and Window Capture")),
      SpinEdit1(new QSpinBox),
      Button1(new QPushButton("Capture")),
      Button2(new QPushButton("Cancel")),
      items_(new QButtonGroup(this)) {
  setWindowTitle("Screen Capture");
  RadioGroup1->setObjectName("RadioGroup1");
  Label1->setObjectName("Label1");
  SpinEdit1->setObjectName("SpinEdit1");
  Button1->setObjectName("Button1");
  Button2->setObjectName("Button2");

  auto* radios = new QVBoxLayout(RadioGroup1);
  for (const char* item : {"Complete Screen", "Windows", "Object", "Region"}) {
    auto* radio = new QRadioButton(item);
    // The id is the number of buttons already added, so the items get 0 to 3 in list order,
    // matching ckCompleteScreen through ckRegion.
    items_->addButton(radio, items_->buttons().size());
    radios->addWidget(radio);
  }
  // This must come after the loop, because button(kind) finds an item only once it has been added;
  // it also means some item is always checked.
  SetKind(ckCompleteScreen);

  Label1->setWordWrap(true);
  SpinEdit1->setRange(2, 20);  // two digits at most
  SpinEdit1->setValue(2);
  Button1->setDefault(true);
  connect(Button1, &QPushButton::clicked, this, &QDialog::accept);
  connect(Button2, &QPushButton::clicked, this, &QDialog::reject);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(Button1);
  buttons->addWidget(Button2);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(RadioGroup1);
  layout->addWidget(Label1);
  layout->addWidget(SpinEdit1, 0, Qt::AlignLeft);
  layout->addLayout(buttons);
  // SetFixedSize makes the dialog take its layout's size hint and stop the user from resizing it.
  layout->setSizeConstraint(QLayout::SetFixedSize);
}

TCaptureKind TfrmCapture::Kind() const { return TCaptureKind(items_->checkedId()); }

void TfrmCapture::SetKind(TCaptureKind kind) { items_->button(kind)->setChecked(true); }

int TfrmCapture::DelaySeconds() const { return SpinEdit1->value(); }

}  // namespace pictavo
