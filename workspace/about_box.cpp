/*
 * Builds the About dialog with the program picture, the name in bold, a version line, a feedback
 * text and two link labels. One link composes a mail to the support address. The other goes
 * through VisitWebsite, which shows a modal connection reminder and opens the web page only after
 * it is dismissed. The fixed-size constraint keeps the dialog at the size its contents need.
 */
#include "workspace/about_box.h"

#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

#include "workspace/program_picture.h"

namespace pictavo {

namespace {

QLabel* LinkLabel(const QString& text) {
  // The text is HTML-escaped so the address shows literally. The href is never followed; clicks
  // reach linkActivated, and the connected lambda acts on them.
  auto* label = new QLabel(QString("<a href=\"#\" style=\"color:blue\">%1</a>").arg(text.toHtmlEscaped()));
  label->setCursor(Qt::PointingHandCursor);
  // Mouse link activation only, so the label text cannot be selected.
  label->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
  return label;
}

}  // namespace

void VisitWebsite(QWidget* parent) {
  QMessageBox::information(parent, "Vantir Pictavo", kConnectMessage);
  QDesktopServices::openUrl(QUrl(kWebsiteAddress));
}

TfrmAboutBox::TfrmAboutBox(QWidget* parent) : QDialog(parent) {
  setWindowTitle("About");
  auto* picture = new QLabel;
  picture->setPixmap(ProgramPicture(64));
  auto* name = new QLabel("Vantir Pictavo");
  QFont bold = name->font();
  bold.setBold(true);
  name->setFont(bold);
  auto* text = new QLabel(
      "Please let us know what you think about Vantir Pictavo. Only with your support can we "
      "keep improving our products.");
  text->setWordWrap(true);
  QLabel* mail = LinkLabel(kSupportAddress);
  // The dialog is the connection's context, so the connection ends when the dialog is destroyed.
  connect(mail, &QLabel::linkActivated, this,
          [] { QDesktopServices::openUrl(QUrl(QString("mailto:") + kSupportAddress)); });
  QLabel* web = LinkLabel(kWebsiteAddress);
  connect(web, &QLabel::linkActivated, this, [this] { VisitWebsite(this); });
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(picture, 0, Qt::AlignHCenter);
  layout->addWidget(name, 0, Qt::AlignHCenter);
  layout->addWidget(new QLabel("Version 1.0"), 0, Qt::AlignHCenter);
  layout->addWidget(text);
  layout->addWidget(mail);
  layout->addWidget(web);
  layout->addWidget(buttons);
  // Gives the word-wrapped text a width to wrap at, since the fixed-size layout otherwise sizes
  // the dialog from the label's own hint.
  text->setMinimumWidth(300);
  layout->setSizeConstraint(QLayout::SetFixedSize);
}

}  // namespace pictavo
