/*
 * Builds the fixed-size wallpaper dialog: three radio buttons in one exclusive group, a note
 * beside them, and OK and Cancel. Style() casts the checked button's id straight to
 * TWallpaperStyle, so the button order and the enum values must match.
 */
#include "workspace/wallpaper_dialog.h"

#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace pictavo {

TfrmWallpaper::TfrmWallpaper(QWidget* parent) : QDialog(parent), styles_(new QButtonGroup(this)) {
  setWindowTitle("Set as Wallpaper");
  auto* group = new QGroupBox("Style");
  auto* radios = new QVBoxLayout(group);
  // In the order of TWallpaperStyle: a button's id is its style.
  for (const char* caption : {"Center", "Tile", "Stretch"}) {
    auto* radio = new QRadioButton(caption);
    // Ids come out as 0, 1 and 2 in insertion order, since each id is the button count before that
    // button joins.
    styles_->addButton(radio, int(styles_->buttons().size()));
    radios->addWidget(radio);
  }
  // Center starts checked and the group is exclusive, so checkedId does not return -1 when Style()
  // reads it.
  styles_->button(wsCenter)->setChecked(true);

  auto* note = new QLabel("Active Desktop must be turned off for this option to work.");
  note->setWordWrap(true);
  auto* buttons = new QDialogButtonBox;
  buttons->addButton("OK", QDialogButtonBox::AcceptRole)->setDefault(true);
  buttons->addButton("Cancel", QDialogButtonBox::RejectRole);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

  auto* top = new QHBoxLayout;
  top->addWidget(group);
  top->addWidget(note, 1);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addWidget(buttons);
  setFixedSize(281, 162);
}

TWallpaperStyle TfrmWallpaper::Style() const { return TWallpaperStyle(styles_->checkedId()); }

}  // namespace pictavo
