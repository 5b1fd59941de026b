/*
 * Keeps the picture filter lists in a "Name|patterns|Name|patterns" form and turns them into Qt
 * filter strings. The open and save dialogs both use Qt's own dialog, so a preview can be added to
 * its grid layout. The save dialog proposes a filter from the document's extension and keeps the
 * default suffix in step with the chosen filter. It adds a Preview check box and an Advanced
 * button for format parameters, and it restores the parameters if cancelled. Filter positions are
 * counted the same way everywhere, so a filter's index also picks its extension.
 */
#include "workspace/image_file_dialogs.h"

#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "formats/gif.h"
#include "imageio/image_io.h"
#include "imageio/params_pages.h"
#include "workspace/image_preview.h"

namespace pictavo {

namespace {

const char* const kOpenFilter =
    "All graphics|*.tif;*.tiff;*.jpg;*.jpeg;*.jpe;*.pcx;*.bmp;*.dib;*.rle;*.ico;*.cur;*.png;*.wmf;"
    "*.emf;*.tga;*.targa;*.vda;*.icb;*.vst;*.pix;*.pxm;*.ppm;*.pgm;*.pbm|TIFF Bitmap (TIF;TIFF)|"
    "*.tif;*.tiff|JPEG Bitmap (JPG;JPEG;JPE)|*.jpg;*.jpeg;*.jpe|PaintBrush (PCX)|*.pcx|Windows "
    "Bitmap (BMP;DIB;RLE)|*.bmp;*.dib;*.rle|Windows Icon (ICO)|*.ico|Windows Cursor (CUR)|*.cur|"
    "Portable Network Graphics (PNG)|*.png|Windows Metafile (WMF)|*.wmf|Enhanced Windows Metafile "
    "(EMF)|*.emf|Targa Bitmap (TGA;TARGA;VDA;ICB;VST;PIX)|*.tga;*.targa;*.vda;*.icb;*.vst;*.pix|"
    "Portable Pixmap, GreyMap, BitMap (PXM;PPM;PGM;PBM)|*.pxm;*.ppm;*.pgm;*.pbm";

const char* const kSaveFilter =
    "JPEG Bitmap (JPG)|*.jpg|TIFF Bitmap (TIF)|*.tif|PaintBrush (PCX)|*.pcx|Portable Network "
    "Graphics (PNG)|*.png|Windows Bitmap (BMP)|*.bmp|OS/2 Bitmap (BMP)|*.bmp|Targa Bitmap (TGA)|"
    "*.tga|Portable PixMap (PXM)|*.pxm|Portable PixMap (PPM)|*.ppm|Portable GreyMap (PGM)|*.pgm|"
    "Portable Bitmap (PBM)|*.pbm|Compuserve GIF|*.gif";

// Takes the parts at odd positions, so the result lines up with filter indexes. For example,
// "A|*.a|B|*.b;*.c" gives {"*.a", "*.b;*.c"}.
QStringList FilterPatterns(const QString& pairs) {
  QStringList patterns;
  const QStringList parts = pairs.split('|');
  for (int i = 1; i < parts.size(); i += 2) patterns << parts[i];
  return patterns;
}

// Puts the preview to the right of the file list of Qt's own dialog.
TImagePreview* AttachPreview(QFileDialog& dialog) {
  auto* preview = new TImagePreview;
  // Joins a new column to the right and spans all rows but the last. Nothing is added when the
  // layout is not a grid.
  if (auto* grid = qobject_cast<QGridLayout*>(dialog.layout()))
    grid->addWidget(preview, 0, grid->columnCount(), grid->rowCount() - 1, 1);
  // currentChanged gives the highlighted path, so the preview follows the selection in the file
  // list.
  QObject::connect(&dialog, &QFileDialog::currentChanged, preview, &TImagePreview::ShowFile);
  return preview;
}

// The dialog reports the filter as shown, which lacks the patterns we hide.
int FilterIndex(const QFileDialog& dialog) {
  const QString shown = dialog.selectedNameFilter();
  const QStringList filters = dialog.nameFilters();
  for (int i = 0; i < filters.size(); ++i)
    if (filters[i] == shown || filters[i].startsWith(shown + " (")) return i;
  return 0;
}

}  // namespace

// Walks name and pattern pairs; a trailing name without patterns is dropped. "JPEG|*.jpg;*.jpe"
// becomes "JPEG (*.jpg *.jpe)".
QStringList ToQtFilters(const QString& pairs) {
  QStringList filters;
  const QStringList parts = pairs.split('|');
  for (int i = 0; i + 1 < parts.size(); i += 2)
    filters << QString("%1 (%2)").arg(parts[i], QString(parts[i + 1]).replace(';', ' '));
  return filters;
}

// GIF images can be opened only while a GIF decoder is installed; the program installs one.
QStringList OpenFilters() {
  // Only the All graphics list ends in "*.pbm|", since the last pattern has no bar after it. The
  // replace therefore adds GIF to that list alone, and a GIF entry is appended after it.
  QString filter = kOpenFilter;
  if (IsGifDecoderInstalled()) {
    filter.replace(QString("*.pbm|"), QString("*.pbm;*.gif|"));
    filter += "|CompuServe Bitmap (GIF)|*.gif";
  }
  return ToQtFilters(filter);
}
QStringList SaveFilters() { return ToQtFilters(kSaveFilter); }

QString SaveFilterExtension(int filterIndex) {
  const QStringList patterns = FilterPatterns(kSaveFilter);
  // An index out of range falls back to 0, the JPEG filter.
  if (filterIndex < 0 || filterIndex >= patterns.size()) filterIndex = 0;
  return patterns[filterIndex].mid(1);  // "*.jpg" -> ".jpg"
}

QString WithFilterExtension(const QString& name, int filterIndex) {
  // Any suffix of its own is kept, even one that does not match the filter: "photo.old" stays as
  // it is.
  if (!QFileInfo(name).suffix().isEmpty()) return name;
  return name + SaveFilterExtension(filterIndex);
}

int SaveFilterIndexFor(const QString& name) {
  // The lookup is on the lowercased "*.ext". "*.bmp" appears twice in the save list, and indexOf
  // returns the first, the Windows entry.
  const QString pattern = "*." + QFileInfo(name).suffix().toLower();
  const QStringList patterns = FilterPatterns(kSaveFilter);
  const int index = int(patterns.indexOf(pattern));
  if (index >= 0) return index;
  // Icons, cursors and metafiles have no writer; PNG keeps their colours and transparency.
  return QFileInfo(name).suffix().isEmpty() ? 0 : int(patterns.indexOf("*.png"));
}

QString SaveProposal(const QString& name) {
  const QFileInfo info(name);
  // completeBaseName drops only the last suffix, so "a.b.ico" becomes "a.b.png".
  const QString file = info.completeBaseName() + SaveFilterExtension(SaveFilterIndexFor(name));
  // Only a document read from a file has a folder of its own to go back to.
  return info.isAbsolute() && info.dir().exists() ? info.dir().filePath(file) : file;
}

QString AskOpenImage(QWidget* parent) {
  QFileDialog dialog(parent, "Open");
  // The non-native dialog has a Qt layout that AttachPreview and the extra controls can join.
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  // With details hidden, selectedNameFilter returns the bare name, which is why FilterIndex is
  // used to find the position.
  dialog.setOption(QFileDialog::HideNameFilterDetails);
  dialog.setFileMode(QFileDialog::ExistingFile);
  dialog.setNameFilters(OpenFilters());
  AttachPreview(dialog);
  // Returns empty on cancel, and also on an accept with no file.
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
  return dialog.selectedFiles().first();
}

QString AskSaveImage(QWidget* parent, TImageIO& io, const QString& suggested) {
  TImageParams kept;
  // A copy of the parameters to put back if the dialog is cancelled.
  kept.Assign(io.Params);
  QFileDialog dialog(parent, "Save Image");
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setOption(QFileDialog::HideNameFilterDetails);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setNameFilters(SaveFilters());
  const int proposed = SaveFilterIndexFor(suggested);
  // The proposed filter is selected, and its extension without the dot becomes the default suffix.
  dialog.selectNameFilter(SaveFilters().at(proposed));
  dialog.setDefaultSuffix(SaveFilterExtension(proposed).mid(1));
  // The default suffix is recomputed each time the user switches filters.
  QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog,
                   [&dialog] { dialog.setDefaultSuffix(SaveFilterExtension(FilterIndex(dialog)).mid(1)); });
  // With no suggested name, the name field stays as the dialog starts it.
  if (!suggested.isEmpty()) dialog.selectFile(SaveProposal(suggested));

  TImagePreview* preview = AttachPreview(dialog);
  auto* showPreview = new QCheckBox("Preview");
  showPreview->setChecked(true);
  QObject::connect(showPreview, &QCheckBox::toggled, preview, &QWidget::setVisible);
  auto* advanced = new QPushButton("Advanced...");
  // The parameter pages shown are the ones for the extension of the filter selected at the time of
  // the click. Their changes go straight into io.Params.
  QObject::connect(advanced, &QPushButton::clicked, &dialog, [&dialog, &io] {
    io.ShowParamsDialog(ParamsPagesForExtension(SaveFilterExtension(FilterIndex(dialog)).toStdString()));
  });
  if (auto* grid = qobject_cast<QGridLayout*>(dialog.layout())) {
    // The check box and button go in a new row below everything the dialog already has.
    const int row = grid->rowCount();
    grid->addWidget(showPreview, row, 0);
    grid->addWidget(advanced, row, 1, Qt::AlignLeft);
  }

  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
    // Undoes any change made through Advanced during this dialog.
    io.Params.Assign(kept);
    return {};
  }
  // The filter is read at accept time, so a name typed without an extension gets the chosen
  // filter's extension.
  return WithFilterExtension(dialog.selectedFiles().first(), FilterIndex(dialog));
}

}  // namespace pictavo
