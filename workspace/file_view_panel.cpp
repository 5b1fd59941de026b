#include "workspace/file_view_panel.h"

#include <QEvent>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QListView>
#include <QMdiArea>
#include <QSplitter>
#include <QTimer>
#include <QTreeView>

#include "workspace/main_form.h"

namespace pictavo {

namespace {
constexpr int kPanelWidth = 185;
constexpr int kPanelMinimum = 100;
constexpr int kTreeHeight = 160;
constexpr int kPartMinimum = 30;
constexpr int kSplitterBar = 3;
constexpr int kTreeIndent = 19;
const char* const kListHint = "Double Click Image To Open";
}  // namespace

const QStringList& TFileViewPanel::ImageNameFilters() {
  static const QStringList filters =
      QString("*.tif;*.tiff;*.jpg;*.jpeg;*.jpe;*.pcx;*.bmp;*.dib;*.rle;*.ico;*.cur;*.png;*.wmf;*.emf;"
              "*.tga;*.targa;*.vda;*.icb;*.vst;*.pix;*.pxm;*.ppm;*.pgm;*.pbm")
          .split(';');
  return filters;
}

TFileViewPanel::TFileViewPanel(QWidget* parent)
    : QDockWidget("File View", parent),
      splitter_(new QSplitter(Qt::Vertical)),
      folders_(new QFileSystemModel(this)),
      files_(new QFileSystemModel(this)),
      tree_(new QTreeView),
      list_(new QListView) {
  setObjectName("fileView");
  setFeatures(QDockWidget::DockWidgetClosable);
  setAllowedAreas(Qt::LeftDockWidgetArea);
  setMinimumWidth(kPanelMinimum);
  splitter_->setHandleWidth(kSplitterBar);
  splitter_->setChildrenCollapsible(false);
  BuildTree();
  BuildList();
  splitter_->addWidget(tree_);
  splitter_->addWidget(list_);
  splitter_->setStretchFactor(1, 1);
  splitter_->setSizes({kTreeHeight, kTreeHeight});
  setWidget(splitter_);
  resize(kPanelWidth, height());
}

void TFileViewPanel::BuildTree() {
  folders_->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Drives);
  folders_->setReadOnly(true);
  folders_->setRootPath(QDir::rootPath());
  tree_->setModel(folders_);
  for (int column = 1; column < folders_->columnCount(); ++column) tree_->hideColumn(column);
  tree_->header()->hide();
  tree_->setRootIsDecorated(false);
  tree_->setIndentation(kTreeIndent);
  tree_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  tree_->setMinimumHeight(kPartMinimum);
  tree_->expand(folders_->index(QDir::rootPath()));
  tree_->installEventFilter(this);
  tree_->viewport()->installEventFilter(this);
  // The model adds rows as it reads folders and sorts them a moment later.
  connect(folders_, &QFileSystemModel::rowsInserted, this, &TFileViewPanel::RevealSelected);
  connect(folders_, &QFileSystemModel::layoutChanged, this, &TFileViewPanel::RevealSelected);
  connect(tree_->selectionModel(), &QItemSelectionModel::currentChanged, this,
          [this](const QModelIndex& current) { ShowFolder(current); });
}

void TFileViewPanel::BuildList() {
  files_->setFilter(QDir::Files);
  files_->setNameFilters(ImageNameFilters());
  // Hidden rather than greyed out: the list is of pictures only.
  files_->setNameFilterDisables(false);
  files_->setReadOnly(true);
  list_->setModel(files_);
  list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  list_->setMinimumHeight(kPartMinimum);
  list_->setToolTip(kListHint);
  list_->setStatusTip(kListHint);
  list_->viewport()->installEventFilter(this);
}

void TFileViewPanel::ShowFolder(const QModelIndex& treeIndex) {
  const QString path = folders_->filePath(treeIndex);
  list_->setRootIndex(files_->setRootPath(path));
  list_->clearSelection();
  list_->setCurrentIndex({});
}

bool TFileViewPanel::SelectFolder(const QString& path) {
  if (path.isEmpty() || !QFileInfo(path).isDir()) return false;
  const QModelIndex index = folders_->index(QFileInfo(path).absoluteFilePath());
  if (!index.isValid()) return false;
  for (QModelIndex parent = index.parent(); parent.isValid(); parent = parent.parent()) tree_->expand(parent);
  tree_->setCurrentIndex(index);
  ShowFolder(index);
  // The tree reads folders in the background, and each folder read moves the rows below
  // it: the selected one is kept in sight until the user takes the tree in hand.
  revealing_ = index;
  RevealSelected();
  return true;
}

void TFileViewPanel::RevealSelected() {
  if (revealing_.isValid()) tree_->scrollTo(revealing_, QAbstractItemView::PositionAtCenter);
}

void TFileViewPanel::showEvent(QShowEvent* event) {
  QDockWidget::showEvent(event);
  QTimer::singleShot(0, this, &TFileViewPanel::RevealSelected);
}

QString TFileViewPanel::SelectedFolder() const { return folders_->filePath(tree_->currentIndex()); }

QString TFileViewPanel::SelectedFile() const {
  const QModelIndexList selected = list_->selectionModel()->selectedIndexes();
  return selected.isEmpty() ? QString() : files_->filePath(selected.first());
}

bool TFileViewPanel::eventFilter(QObject* watched, QEvent* event) {
  // Any double-click on the list counts, on a file or beside one: the selected file, if
  // any, is what opens. The view selects on the press that comes first, so asking after
  // it has seen this event gives the file under the pointer.
  const QEvent::Type type = event->type();
  if ((watched == tree_ || watched == tree_->viewport()) &&
      (type == QEvent::MouseButtonPress || type == QEvent::Wheel || type == QEvent::KeyPress))
    revealing_ = QPersistentModelIndex();
  if (watched == list_->viewport() && type == QEvent::MouseButtonDblClick)
    QMetaObject::invokeMethod(this, [this] { emit OpenRequested(SelectedFile()); }, Qt::QueuedConnection);
  return QDockWidget::eventFilter(watched, event);
}

void OpenFromFileView(TMainForm& form, const QString& path) {
  const QList<TfrmChildView*> documents = form.Documents();
  for (auto it = documents.rbegin(); it != documents.rend(); ++it) {
    if ((*it)->Caption() == path) {
      form.MdiArea()->setActiveSubWindow(*it);
      return;
    }
  }
  form.OpenDocument(path, false);
}

}  // namespace pictavo
