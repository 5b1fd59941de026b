/*
 * Offers four ways to start a new document in a modal chooser. Each option button ends the dialog
 * with its TNewOption value as the result, and Close rejects it. The label under the buttons
 * describes the option the pointer entered, adding the reason when that option is disabled; moving
 * the pointer over the dialog itself clears the label. OptionButton finds a button again by the
 * object name AddOption gives it.
 */
#include "workspace/new_dialog.h"

#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "platform/screen.h"
#include "workspace/main_actions.h"

namespace pictavo {

namespace {
constexpr char kDescriptionProperty[] = "description";
}

TfrmNew::TfrmNew(QWidget* parent) : QDialog(parent), description_(new QLabel) {
  setWindowTitle("Select Option");
  setFixedSize(232, 332);
  setMouseTracking(true);

  auto* title = new QLabel("Select the option you would like to perform.");
  title->setWordWrap(true);
  QFont bold = title->font();
  bold.setBold(true);
  title->setFont(bold);

  auto* grid = new QGridLayout;
  grid->addWidget(AddOption(noEmptyImage, "document-new", "Start and empty image.", true), 0, 0);
  grid->addWidget(AddOption(noOpenImage, "document-open", "Open and existing image.", true), 0, 1);
  // An empty reason means screen capture is possible. Otherwise the button is disabled and its
  // tool tip holds the reason, which the description also shows.
  const QString captureBlocked = ScreenUnavailableReason();
  QToolButton* capture = AddOption(noScreenCapture, "camera-photo", "Take a screen capture", captureBlocked.isEmpty());
  if (!captureBlocked.isEmpty()) capture->setToolTip(captureBlocked);
  grid->addWidget(capture, 1, 0);
  grid->addWidget(AddOption(noScanner, "scanner", "Aquire an image using a scanner.", true), 1, 1);

  description_->setWordWrap(true);
  description_->setMinimumHeight(32);
  auto* close = new QPushButton("Close");
  connect(close, &QPushButton::clicked, this, &QDialog::reject);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(title);
  layout->addLayout(grid);
  layout->addWidget(description_);
  layout->addWidget(close, 0, Qt::AlignRight);
}

QToolButton* TfrmNew::AddOption(TNewOption option, const char* picture, const char* description,
                                bool available) {
  auto* button = new QToolButton;
  // The name carries the option's number, for example "option1001" for noScanner; OptionButton
  // looks buttons up by it.
  button->setObjectName(QString("option%1").arg(int(option)));
  button->setFixedSize(105, 100);
  button->setIcon(QIcon(QString(":/resources/pictures/%1.png").arg(picture)));
  button->setIconSize(QSize(48, 48));
  button->setProperty(kDescriptionProperty, QString(description));
  button->setAccessibleName(description);
  button->setEnabled(available);
  button->installEventFilter(this);
  // exec() then returns a value from 1000 to 1003, which cannot be mistaken for QDialog's Rejected
  // (0) or Accepted (1).
  connect(button, &QToolButton::clicked, this, [this, option] { done(option); });
  return button;
}

QToolButton* TfrmNew::OptionButton(TNewOption option) const {
  return findChild<QToolButton*>(QString("option%1").arg(int(option)));
}

QString TfrmNew::DescriptionText() const { return description_->text(); }

bool TfrmNew::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Enter) {
    // Only the option buttons have this filter installed, so the cast finds a button.
    auto* button = qobject_cast<QToolButton*>(watched);
    QString text = button->property(kDescriptionProperty).toString();
    // A disabled button's description gets its tool tip, the unavailable reason, appended in
    // brackets.
    if (!button->isEnabled()) text += QString(" (%1)").arg(button->toolTip());
    description_->setText(text);
  }
  // Every event is passed on unchanged.
  return QDialog::eventFilter(watched, event);
}

// Mouse tracking makes this run on plain moves over the dialog's own area, so leaving a button for
// the background clears its description.
void TfrmNew::mouseMoveEvent(QMouseEvent* event) {
  description_->clear();
  QDialog::mouseMoveEvent(event);
}

}  // namespace pictavo
