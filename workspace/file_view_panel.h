#pragma once
// The "File View" panel at the left of the main window: the folder tree above, the
// pictures of the selected folder below. Double-clicking the list asks for a file.
#include <QDockWidget>
#include <QPersistentModelIndex>

class QFileSystemModel;
class QListView;
class QSplitter;
class QTreeView;

namespace pictavo {

class TMainForm;

class TFileViewPanel : public QDockWidget {
  Q_OBJECT

 public:
  static const QStringList& ImageNameFilters();

  explicit TFileViewPanel(QWidget* parent);

  // Selects the folder in the tree and lists its pictures; false when it is no folder.
  bool SelectFolder(const QString& path);
  QString SelectedFolder() const;
  // The full path of the file selected in the list; empty when none is.
  QString SelectedFile() const;

  QTreeView* Tree() const { return tree_; }
  QListView* List() const { return list_; }

 signals:
  // The list was double-clicked; the path is empty when no file was selected.
  void OpenRequested(const QString& path);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void BuildTree();
  void BuildList();
  void ShowFolder(const QModelIndex& treeIndex);
  void RevealSelected();

  QSplitter* splitter_;
  QFileSystemModel* folders_;
  QFileSystemModel* files_;
  QTreeView* tree_;
  QListView* list_;
  QPersistentModelIndex revealing_;
};

// The list's double-click: brings forward the newest document whose caption is the path
// exactly (case and all), or else opens the path as a new document.
void OpenFromFileView(TMainForm& form, const QString& path);

}  // namespace pictavo
