/*
 * Supplies the manager's two Qt windows and hooks them in through InstallTwainDialogs.
 * ChooseSource is the modal list behind MSG_USERSELECT and returns a row index or -1. The settings
 * dialog is created on the heap, shown without blocking and deleted by Qt when it closes; it reads
 * the source's capabilities when built and writes them back only when Scan is pressed. The closure
 * handed back to the manager can close the window itself, and the dialog tells that case apart
 * from the user closing it, which instead sends the source a close request.
 */
#include "platform/twain/ui/twain_dialogs.h"

#include <algorithm>

#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/twain/sane_library.h"
#include "platform/twain/source_manager.h"

namespace pictavo::twain {

namespace {

// Runs modally: exec blocks until Select, a double-click or Cancel, and the row selected at that
// moment is the answer, so with defaultIndex 2 left untouched the result is 2.
int ChooseSource(const std::vector<TW_IDENTITY>& sources, int defaultIndex) {
  QDialog dialog;
  dialog.setWindowTitle("Select Source");
  auto* list = new QListWidget(&dialog);
  list->setAccessibleName("Sources");
  for (const TW_IDENTITY& id : sources) list->addItem(QString::fromUtf8(id.ProductName));
  list->setCurrentRow(defaultIndex);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
  buttons->button(QDialogButtonBox::Ok)->setText("Select");
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  QObject::connect(list, &QListWidget::itemDoubleClicked, &dialog, &QDialog::accept);
  auto* layout = new QVBoxLayout(&dialog);
  layout->addWidget(list);
  // Without libsane the list holds the virtual source alone; say why, or a user with a
  // scanner plugged in is left guessing.
  if (const std::string& why = Sane().Error; !why.empty()) {
    // Error is non-empty here, so text[0] exists; the library's message gets a capital first
    // letter and the explanation is appended after it.
    QString text = QString::fromStdString(why);
    text[0] = text[0].toUpper();
    auto* note = new QLabel(text + ". Only the virtual scanner is offered.", &dialog);
    note->setWordWrap(true);
    note->setAccessibleName("Why no scanners are listed");
    layout->addWidget(note);
  }
  layout->addWidget(buttons);
  return dialog.exec() == QDialog::Accepted ? list->currentRow() : -1;
}

// A spin box over a capability's range or, for enumerations, its lowest to highest item.
QDoubleSpinBox* ResolutionBox(const TCapability* cap, QWidget* parent) {
  auto* box = new QDoubleSpinBox(parent);
  box->setDecimals(0);
  box->setSuffix(" dpi");
  // Without the capability the box is disabled and keeps Qt's default range and value.
  if (!cap) return box->setEnabled(false), box;
  // For a range Min and Max are the bounds; for an enumeration they are replaced by a scan over
  // the items, so items 75, 300, 150 give 75..300. ItemNumber turns FIX32 items into fractional
  // dpi.
  double lo = ItemNumber(cap->ItemType, cap->Min), hi = ItemNumber(cap->ItemType, cap->Max);
  if (cap->ConType == TWON_ENUMERATION && !cap->Items.empty()) {
    lo = hi = ItemNumber(cap->ItemType, cap->Items[0]);
    for (TW_UINT32 item : cap->Items) lo = std::min(lo, ItemNumber(cap->ItemType, item)), hi = std::max(hi, ItemNumber(cap->ItemType, item));
  }
  box->setRange(lo, hi);
  // The value is set after the range, so setValue clamps the current resolution into lo..hi.
  box->setValue(ItemNumber(cap->ItemType, cap->Current));
  return box;
}

struct TModeName {
  TW_UINT16 PixelType;
  const char* Name;
};
// Only these three pixel types can appear in the Mode list, in this order, whatever else the
// source lists.
constexpr TModeName kModeNames[] = {{TWPT_BW, "Black and white"}, {TWPT_GRAY, "Gray"}, {TWPT_RGB, "Colour"}};

class TSourceSettingsDialog : public QDialog {
 public:
  explicit TSourceSettingsDialog(TDataSource& source) : source_(source) {
    setWindowTitle(QString::fromUtf8(source.Identity().ProductName));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowModality(Qt::ApplicationModal);
    auto* form = new QFormLayout;
    resolution_ = ResolutionBox(source.Caps().Find(ICAP_XRESOLUTION), this);
    form->addRow("Resolution:", resolution_);
    mode_ = new QComboBox(this);
    // Without ICAP_PIXELTYPE the combo stays empty and Scan leaves the pixel type alone.
    if (const TCapability* types = source.Caps().Find(ICAP_PIXELTYPE))
      for (const TModeName& m : kModeNames)
        if (std::find(types->Items.begin(), types->Items.end(), m.PixelType) != types->Items.end()) {
          mode_->addItem(m.Name, m.PixelType);
          // The entry matching the capability's current value becomes selected; if none matches,
          // the first entry added stays selected.
          if (m.PixelType == types->Current) mode_->setCurrentIndex(mode_->count() - 1);
        }
    form->addRow("Mode:", mode_);
    double edges[4];
    source.ScanArea(edges[0], edges[1], edges[2], edges[3]);
    // Left and right are limited by the physical width, top and bottom by the physical height,
    // with 8.5 by 11 inches when a capability is missing.
    const double limits[4] = {source.Caps().Number(ICAP_PHYSICALWIDTH, 8.5), source.Caps().Number(ICAP_PHYSICALHEIGHT, 11),
                              source.Caps().Number(ICAP_PHYSICALWIDTH, 8.5), source.Caps().Number(ICAP_PHYSICALHEIGHT, 11)};
    const char* labels[4] = {"Left:", "Top:", "Right:", "Bottom:"};
    for (int i = 0; i < 4; ++i) {
      area_[i] = new QDoubleSpinBox(this);
      area_[i]->setDecimals(2);
      area_[i]->setSuffix(" in");
      area_[i]->setRange(0, limits[i]);
      area_[i]->setValue(edges[i]);
      form->addRow(labels[i], area_[i]);
    }
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText("Scan");
    // Scan runs instead of accept, so pressing Scan leaves the window open.
    connect(buttons, &QDialogButtonBox::accepted, this, [this] { Scan(); });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
  }

  // Used when the manager closes the window: the flag is set first so that done does not send a
  // close request for it.
  void Dismiss() {
    dismissed_ = true;
    close();
  }

 protected:
  // Setting dismissed_ after the first call keeps a later done from sending the close request a
  // second time.
  void done(int result) override {
    // Closing the window without scanning asks the application to close the source.
    if (!dismissed_ && result == QDialog::Rejected) source_.CloseRequest();
    dismissed_ = true;
    QDialog::done(result);
  }

 private:
  // The single resolution value goes to both axes, and the area is converted to FIX32 inches in
  // left, top, right, bottom order.
  void Scan() {
    source_.Caps().SetNumber(ICAP_XRESOLUTION, resolution_->value());
    source_.Caps().SetNumber(ICAP_YRESOLUTION, resolution_->value());
    if (mode_->count()) source_.Caps().SetNumber(ICAP_PIXELTYPE, mode_->currentData().toInt());
    source_.SetScanArea({DoubleToFix32(area_[0]->value()), DoubleToFix32(area_[1]->value()),
                         DoubleToFix32(area_[2]->value()), DoubleToFix32(area_[3]->value())});
    // The window is disabled rather than closed, so settings cannot change while the source scans;
    // it goes away only through Dismiss or the user.
    setEnabled(false);
    source_.Scan();
  }

  TDataSource& source_;
  QDoubleSpinBox* resolution_;
  QComboBox* mode_;
  QDoubleSpinBox* area_[4];
  bool dismissed_ = false;
};

}  // namespace

void InstallTwainDialogs() {
  SetSourceChooser(ChooseSource);
  SetSourceDialog([](TDataSource& source) -> std::function<void()> {
    // The QPointer becomes null once WA_DeleteOnClose deletes the window, so the returned closure
    // does nothing if the user has already closed it.
    QPointer<TSourceSettingsDialog> dialog = new TSourceSettingsDialog(source);
    dialog->show();
    return [dialog] {
      if (dialog) dialog->Dismiss();
    };
  });
}

}  // namespace pictavo::twain
