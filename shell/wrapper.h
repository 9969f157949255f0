// The controller of one document window: a QMainWindow with its own menus (tags on the
// QActions), the document view as its content, the document it owns and disposes, its page
// set-up, and the question asked before a changed document closes.
#pragma once

#include <QMainWindow>
#include <QPointer>

#include <functional>
#include <memory>
#include <string>

#include "shell/savequestion.h"
#include "shell/shellwindow.h"
#include "shell/wrapperactions.h"

class QAction;
class QMenu;
class NMRView;
struct NMRdocument;

class Wrapper : public QMainWindow, public ShellWindow, public WrapperUI {
 public:
  explicit Wrapper(NMRdocument* doc);
  ~Wrapper() override;

  // The window owns the document from now on.
  void adopt(std::unique_ptr<NMRdocument> doc);
  NMRdocument* doc() const { return doc_; }
  // Marks the document as saved as it is now (after opening or saving).
  void rememberSavedForm();
  // Validates every item of a menu, as when it is about to show.
  void validateMenu(QMenu* menu);
  QAction* actionWithTag(int tag) const;
  // Runs the item of the tag, as its menu item or shortcut would: refused when it is disabled.
  bool trigger(int tag, bool button = false);
  // The close question, answered by a person; tests answer it themselves.
  std::function<CloseAnswer(const CloseQuestion&)> answerQuestion;
  // The questions with a default button and "Cancel" (delete all integrals, revert), likewise.
  std::function<bool(const std::string& message, const std::string& informative, const std::string& button)>
      answerConfirm;
  // The pasteboard types the document view accepts for dragging.
  static const QStringList& acceptedTypes();

  // ShellWindow
  QWidget* widget() override { return this; }
  QWidget* contentView() override { return centralWidget(); }
  void redraw(int mask) override;
  void drawNow(int mask) override;
  void* mouseView() override;
  void close() override { QMainWindow::close(); }
  void setTitle(const std::string& title) override;
  std::string title() const override;
  PageRect contentRect() const override;
  void setContentRect(const PageRect& rect) override;
  void showNow() override;

  // WrapperUI
  bool confirm(const std::string& message, const std::string& informative, const std::string& button) override;
  void runPageLayout() override;
  void toggleColorPanel(const RGBColor& colour) override;
  void save() override;
  void revert() override;
  std::string documentTitle() const override { return title(); }

  // True while a sheet runs on the window: actions are refused.
  bool underSheet() const { return sheet_ != nullptr; }

 protected:
  void closeEvent(QCloseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void buildMenus();
  void rebuildPageItems(QMenu* menu);
  void becameMain();
  void pageLayoutDidEnd(bool ok);
  bool saveNow();

  NMRView* view_ = nullptr;
  NMRdocument* doc_;
  std::unique_ptr<NMRdocument> owned_;
  SaveBaseline baseline_;
  QPointer<QWidget> sheet_;
  bool resizing_ = false;
  bool closing_ = false;
};

// Makes the window of a document (Hooks().createWindow); the window is not shown.
bool CreateWrapperWindow(NMRdocument& doc);
// Installs CreateWrapperWindow and the page set-up hooks of the document core.
void InstallWrapperWindows();
// Opens a data set or saved document in a document window, shown; false (after the alert of
// whatever failed) when it cannot be opened.
bool OpenWrapperWindow(const std::string& path);
// Asks every document window in turn before quitting; false when one of them stays open.
bool CloseAllDocumentWindows();
// Redraws the document view 0.1 s from now, unless the document went meanwhile.
void DelayedRefresh(NMRdocument& doc);
