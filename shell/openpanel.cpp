/*
 * Runs a single non-blocking file dialog and hands what the user picks to the opening code. The
 * dialog lists files through a proxy model that greys back-up names, and its filesSelected signal
 * leads to OpenChosen, which sends folders to ProcessFolder and other paths to ProcessFile.
 * Folders need a changed accept step, because Qt's own one enters a folder instead of returning
 * it.
 */
#include "shell/openpanel.h"

#include <QAbstractItemView>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QIdentityProxyModel>
#include <QItemSelectionModel>
#include <QPointer>

#include "shell/processfile.h"

namespace {

// Null when no panel exists: WA_DeleteOnClose deletes the closed dialog and QPointer then clears
// itself.
QPointer<QFileDialog> gOpenPanel;

// Leaves back-up copies visible but greyed.
class BackupsDisabled : public QIdentityProxyModel {
 public:
  using QIdentityProxyModel::QIdentityProxyModel;
  Qt::ItemFlags flags(const QModelIndex& index) const override {
    Qt::ItemFlags f = QIdentityProxyModel::flags(index);
    if (IsBackupName(index.data(Qt::DisplayRole).toString().toStdString()))
      f &= ~(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    return f;
  }
};

// A data set is often a folder: a folder selected in the list is opened by "Open" like a file;
// a double click still goes into it, and a typed folder is gone to.
class OpenPanelDialog : public QFileDialog {
 public:
  using QFileDialog::QFileDialog;

  void accept() override {
    const QStringList chosen = selectedFiles();
    bool folder = false;
    for (const QString& f : chosen) folder |= QFileInfo(f).isDir();
    // One folder among the chosen items is enough. A typed folder leaves nothing selected in the
    // list, so it falls through to QFileDialog::accept, which goes into it.
    if (folder && selectedInTheList()) {
      // QFileDialog::accept is bypassed here, so the signal it would send has to be emitted by
      // hand.
      Q_EMIT filesSelected(chosen);
      QDialog::accept();
      return;
    }
    QFileDialog::accept();
  }

 private:
  bool selectedInTheList() const {
    // The dialog's sidebar is an item view too; the object names keep a selection there from
    // counting.
    for (QAbstractItemView* view : findChildren<QAbstractItemView*>())
      if (view->isVisible() && view->selectionModel() && view->selectionModel()->hasSelection() &&
          (view->objectName() == "listView" || view->objectName() == "treeView"))
        return true;
    return false;
  }
};

void OpenChosen(const QStringList& chosen) {
  for (const QString& item : chosen) {
    const std::string path = item.toStdString();
    if (QFileInfo(item).isDir())
      ProcessFolder(path, nullptr);
    else
      ProcessFile(path, 1);
  }
}

}  // namespace

bool IsBackupName(const std::string& name) {
  size_t first = name.find(".back");
  // "a.back" matches (1 + 5 == 6), "a.back.back" does not (6 against 11). The npos test must stay:
  // npos + 5 wraps to 4, which would match a four-letter name without ".back".
  return first != std::string::npos && first + 5 == name.size();
}

void ShowOpenPanel(QWidget* parent, bool atLaunch) {
  if (gOpenPanel) {
    gOpenPanel->raise();
    gOpenPanel->activateWindow();
    return;
  }
  auto* panel = new OpenPanelDialog(parent);
  // Must precede setProxyModel, which has no effect on a native dialog.
  panel->setOption(QFileDialog::DontUseNativeDialog);
  panel->setFileMode(QFileDialog::ExistingFiles);
  panel->setAcceptMode(QFileDialog::AcceptOpen);
  panel->setProxyModel(new BackupsDisabled(panel));
  if (atLaunch) panel->setWindowTitle("Select a Spectrum to Open");
  panel->setAttribute(Qt::WA_DeleteOnClose);
  QObject::connect(panel, &QFileDialog::filesSelected, panel, [](const QStringList& chosen) { OpenChosen(chosen); });
  gOpenPanel = panel;
  panel->open();
}

QWidget* OpenPanel() { return gOpenPanel.data(); }
