/*
 * Adds four labels to the status bar and fills them from the active document or the pointer.
 * Refresh writes the zoom, the selection size and the page number. ShowPointer writes the pixel
 * under the pointer and its colour. Each method blanks its labels when there is nothing to show,
 * and the Text getters read the labels back.
 */
#include "workspace/view_status.h"

#include <QLabel>
#include <QStatusBar>

#include "view/selection_rect.h"
#include "workspace/child_view.h"
#include "workspace/document_pages.h"

namespace pictavo {

namespace {

QLabel* AddPanel(QStatusBar& bar, const char* name, int minimumWidth) {
  auto* label = new QLabel;
  label->setObjectName(name);
  label->setMinimumWidth(minimumWidth);
  bar.addWidget(label);
  return label;
}

QString PercentText(double zoom) {
  // Whole percentages read best; small zooms keep a decimal so that steps stay visible.
  return QString::number(zoom, 'f', zoom < 10 ? 1 : 0) + "%";
}

}  // namespace

TViewStatus::TViewStatus(QStatusBar& bar)
    : QObject(&bar),
      zoom_(AddPanel(bar, "Zoom", 45)),
      pointer_(AddPanel(bar, "Pointer", 0)),
      selection_(AddPanel(bar, "Selection", 0)),
      image_(AddPanel(bar, "Image number", 0)) {}

void TViewStatus::Refresh(TfrmChildView* active) {
  if (!active) {
    // With no active document every panel is cleared, the pointer panel included.
    for (QLabel* label : {zoom_, pointer_, selection_, image_}) label->clear();
    return;
  }
  TImageBox* view = active->View();
  zoom_->setText(PercentText(view->Zoom()));
  const QRect box = SelectionBox(view->SelectionMask());
  // The box is computed even without a selection, but it is only shown when one is present.
  selection_->setText(view->SelectionPresent() ? QString("Sel: %1 x %2").arg(box.width()).arg(box.height()) : QString());
  const TPageInfo page = PageInfoOf(*active);
  // Index counts from zero, so the first page of three reads "Image 1 of 3"; a single-image file
  // shows nothing.
  image_->setText(page.Count > 1 ? QString("Image %1 of %2").arg(page.Index + 1).arg(page.Count) : QString());
}

void TViewStatus::ShowPointer(TImageView& view, QPoint pixel, bool inside) {
  if (!inside) {
    pointer_->clear();
    return;
  }
  const TBgrTriple c = view.Image().GetPixel(pixel.x(), pixel.y());
  pointer_->setText(QString("X:%1 Y:%2  RGB %3,%4,%5").arg(pixel.x()).arg(pixel.y()).arg(c.Red).arg(c.Green).arg(c.Blue));
}

QString TViewStatus::ZoomText() const { return zoom_->text(); }
QString TViewStatus::PointerText() const { return pointer_->text(); }
QString TViewStatus::SelectionText() const { return selection_->text(); }
QString TViewStatus::ImageText() const { return image_->text(); }

}  // namespace pictavo
