/*
 * Runs a document window from opening to closing. OpenWrapperWindow reads the file and builds the
 * document, whose window then adopts it, draws it once and remembers its form as the saved one.
 * Menu items and shortcuts carry a tag to trigger, which validates it against the document and
 * passes it to RunWrapperAction with the window as the user interface. Closing compares the
 * document with the remembered form, may ask, and unregisters it; the destructor disposes of it
 * afterwards. Because doc_ may be null or flagged as disposed while the window still exists, the
 * event handlers test for both.
 */
#include "shell/wrapper.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QLayout>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

#include <algorithm>

#include "document/documenthooks.h"
#include "document/extraction.h"
#include "document/inputhooks.h"
#include "document/nmrdocument.h"
#include "document/note.h"
#include "document/tool.h"
#include "platform/services.h"
#include "import/detect.h"
#include "shell/applicationcommands.h"
#include "shell/applicationmenus.h"
#include "shell/nmrview.h"
#include "shell/printinfo.h"
#include "shell/transparentview.h"
#include "shell/tags.h"
#include "shell/wrapperhooks.h"
#include "shell/wrappervalidation.h"

namespace {

constexpr int kMinimumWidth = 120, kMinimumHeight = 100;

// The hook may give the space as x, y, width, height; a list of another length or with an empty
// size is ignored. Without a screen a fixed 1024 by 768 is used, so the window still gets a usable
// size.
QRect AvailableSpace() {
  if (ShellHooks().availableSpace) {
    std::vector<int> r = ShellHooks().availableSpace();
    if (r.size() == 4 && r[2] > 0 && r[3] > 0) return {r[0], r[1], r[2], r[3]};
  }
  QScreen* screen = QGuiApplication::primaryScreen();
  return screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
}

// Save is offered only for CloseAction::Ask; otherwise Cancel becomes the default button, so that
// Return does not discard changes. Any way out other than Save or Don't Save counts as Cancel.
CloseAnswer AskOnWindow(QWidget* window, const CloseQuestion& q) {
  QMessageBox box(QMessageBox::Warning, QString(), QString::fromStdString(q.message), QMessageBox::NoButton, window);
  box.setWindowModality(Qt::WindowModal);
  box.setInformativeText(QString::fromStdString(q.informative));
  QPushButton* save = nullptr;
  if (q.action == CloseAction::Ask) save = box.addButton("Save", QMessageBox::AcceptRole);
  QPushButton* dontSave = box.addButton("Don't Save", QMessageBox::DestructiveRole);
  QPushButton* cancel = box.addButton("Cancel", QMessageBox::RejectRole);
  box.setDefaultButton(save ? save : cancel);
  box.setEscapeButton(cancel);
  box.exec();
  if (save && box.clickedButton() == save) return CloseAnswer::Save;
  return box.clickedButton() == dontSave ? CloseAnswer::DontSave : CloseAnswer::Cancel;
}

}  // namespace

Wrapper::Wrapper(NMRdocument* doc) : doc_(doc) {
  setAttribute(Qt::WA_DeleteOnClose);
  setMinimumSize(kMinimumWidth, kMinimumHeight);
  view_ = new NMRView(doc, this);
  setCentralWidget(view_);
  setGeometry(AvailableSpace());
  buildMenus();
  // The content view takes its size now, not at the first showing: the document's first page is
  // made to the size of the content.
  if (QLayout* l = layout()) l->activate();
  answerQuestion = [this](const CloseQuestion& q) { return AskOnWindow(this, q); };
  if (doc_) doc_->window = this;
}

// The view and overlay let go of the document before it is disposed of, so they cannot read it
// while the child widgets are torn down. After a normal close doc_->window is already null and the
// document is not unregistered twice. The memory itself goes with owned_, after this body has run.
Wrapper::~Wrapper() {
  CancelRedraw(this);
  view_->setDoc(nullptr);
  view_->overlay()->setDoc(nullptr);
  if (doc_ && !(doc_->flags & kDocDisposed)) {
    if (doc_->window == this) UnregisterDocument(*doc_);
    doc_->window = nullptr;
    DisposeDocument(*doc_);
  }
  doc_ = nullptr;
}

void Wrapper::adopt(std::unique_ptr<NMRdocument> doc) {
  owned_ = std::move(doc);
  // The first drawing settles what opening left pending (the automatic intensity scale): the
  // form a closing compares with is the settled one, so an untouched document is not saved.
  if (doc_ && !(doc_->flags & kDocDisposed)) view_->drawNow(1);
  rememberSavedForm();
}

void Wrapper::rememberSavedForm() {
  if (doc_) baseline_.remember(*doc_);
}

const QStringList& Wrapper::acceptedTypes() {
  static const QStringList types = {"public.file-url",  "public.utf8-plain-text", "public.utf16-plain-text",
                                    "com.apple.traditional-mac-plain-text", "public.png", "public.jpeg",
                                    "com.adobe.pdf", "net.vosk.arrow", "net.vosk.mol", "net.vosk.label"};
  return types;
}

void Wrapper::buildMenus() {
  std::vector<std::pair<std::string, QMenu*>> menus;
  // Finds a menu by name or makes it on first mention, so the menus stand in the order in which
  // the tag table first names them, even when the entries of one menu are not adjacent.
  auto menuNamed = [&](const std::string& name) {
    for (auto& [n, m] : menus)
      if (n == name) return m;
    QMenu* m = menuBar()->addMenu(QString::fromStdString(name));
    QObject::connect(m, &QMenu::aboutToShow, this, [this, m] { validateMenu(m); });
    // Shortcuts stay live while the menu is closed: each is validated when it runs.
    QObject::connect(m, &QMenu::aboutToHide, this, [m] {
      for (QAction* a : m->actions()) a->setEnabled(true);
    });
    menus.emplace_back(name, m);
    return m;
  };
  for (const MenuTag& t : WrapperMenuTags()) {
    QMenu* menu = menuNamed(t.menu);
    if (t.tag == 0) {
      menu->addSeparator();
      continue;
    }
    QAction* a = menu->addAction(QString::fromUtf8(t.title));
    SetTag(a, t.tag);
    if (*t.key) a->setShortcut(QKeySequence(QString::fromUtf8(t.key)));
    // Captured by value: the handler outlives this loop and the table entry it came from.
    const int tag = t.tag;
    QObject::connect(a, &QAction::triggered, this, [this, tag] { trigger(tag); });
    if (tag == 115) {  // after Save: closing and quitting
      QAction* closeItem = menu->addAction("Close");
      closeItem->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_W));  // the standard keys are empty headless
      QObject::connect(closeItem, &QAction::triggered, this, [this] { QMainWindow::close(); });
      QAction* quit = menu->addAction("Quit");
      quit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
      quit->setMenuRole(QAction::QuitRole);
      QObject::connect(quit, &QAction::triggered, qApp, [] { QuitVosk(); });
    }
  }
  AddApplicationMenus(this);  // Open, Open Recent, the formats, scripts, palette and Help
}

// Submenus are searched too, since findChildren is recursive. Gives the first match, or null when
// no item has the tag.
QAction* Wrapper::actionWithTag(int tag) const {
  for (QMenu* m : menuBar()->findChildren<QMenu*>())
    for (QAction* a : m->actions())
      if (TagOf(a) == tag) return a;
  return nullptr;
}

// Keeps the first kPageMenuFixedItems entries and replaces all after them by the current page
// items. The old actions leave the menu at once but are deleted later, from the event loop, so one
// that is still delivering a signal is not destroyed under it.
void Wrapper::rebuildPageItems(QMenu* menu) {
  QList<QAction*> actions = menu->actions();
  for (int i = static_cast<int>(actions.size()) - 1; i >= kPageMenuFixedItems; --i) {
    menu->removeAction(actions[i]);
    actions[i]->deleteLater();
  }
  for (const PageMenuItem& item : PageMenuItems(*doc_)) {
    QAction* a = menu->addAction(QString::fromStdString(item.title));
    SetTag(a, item.tag);
    const int tag = item.tag;
    QObject::connect(a, &QAction::triggered, this, [this, tag] { trigger(tag); });
  }
}

void Wrapper::validateMenu(QMenu* menu) {
  if (!doc_) return;
  // Tag 304 marks the menu that lists the pages. It is rebuilt before the validation below, so
  // that the new items are validated too.
  for (QAction* a : menu->actions())
    if (TagOf(a) == 304) {
      rebuildPageItems(menu);
      break;
    }
  for (QAction* a : menu->actions()) {
    const int tag = TagOf(a);
    // Items without a tag, such as separators, keep the state they have.
    if (!tag) continue;
    WrapperItemState st = ValidateMenuTag(*doc_, tag);
    a->setEnabled(st.enabled && !underSheet());
    a->setCheckable(st.checkable);
    if (st.checkable) a->setChecked(st.checked);
    // An empty title means that the item keeps its present text.
    if (!st.title.empty()) a->setText(QString::fromStdString(st.title));
  }
}

// Validates again instead of relying on the look of the menu item, because shortcuts stay enabled
// while the menu is closed. A refusal is heard as a sound and returns false.
bool Wrapper::trigger(int tag, bool button) {
  if (!doc_ || underSheet() || !ValidateMenuTag(*doc_, tag).enabled) {
    PlaySound();
    return false;
  }
  return RunWrapperAction(*doc_, ActionOfTag(tag), {tag, button}, *this);
}

void Wrapper::redraw(int mask) { view_->refresh(mask); }
void Wrapper::drawNow(int mask) { view_->drawNow(mask); }
void* Wrapper::mouseView() { return view_; }

void Wrapper::setTitle(const std::string& title) { setWindowTitle(QString::fromStdString(title)); }

std::string Wrapper::title() const { return QMainWindow::windowTitle().toStdString(); }

// Screen points with the origin at the bottom-left of the primary screen.
static double ScreenHeight() {
  QScreen* screen = QGuiApplication::primaryScreen();
  return screen ? screen->geometry().height() : 0;
}

// Measures the view, not the window, so the menu bar is left out. On a screen 1000 high, a view
// with its top at 130 and 600 high has its bottom at 1000 - 730 = 270.
PageRect Wrapper::contentRect() const {
  const QRect g(view_->mapToGlobal(QPoint(0, 0)), view_->size());
  return {double(g.x()), ScreenHeight() - (g.y() + g.height()), double(g.width()), double(g.height())};
}

void Wrapper::setContentRect(const PageRect& r) {
  // The request is for the content, so the window is made larger by what surrounds the view and
  // moved back by the view's offset. With a 40 point menu bar and a screen 1000 high, content at y
  // 200 and 400 high has its top at 1000 - 600 = 400; the window goes to y 360 and is 440 high.
  const QSize extra = size() - view_->size();
  const QPoint offset = view_->mapToGlobal(QPoint(0, 0)) - geometry().topLeft();
  setGeometry(int(r.x) - offset.x(), int(ScreenHeight() - (r.y + r.height)) - offset.y(),
              int(r.width) + extra.width(), int(r.height) + extra.height());
  view_->refresh(3);
}

void Wrapper::showNow() {
  show();
  raise();
  activateWindow();
}

// The base class runs first, so that the layout has given the central widget its new size before
// it is measured.
void Wrapper::resizeEvent(QResizeEvent* event) {
  QMainWindow::resizeEvent(event);
  if (!doc_ || resizing_ || (doc_->flags & kDocDisposed)) return;
  const QSize content = centralWidget()->size();
  ContentSize want = ConstrainedContentSize(*doc_, {double(content.width()), double(content.height())});
  // Adding 0.5 rounds to the nearest pixel, and the lower bound of 1 keeps the content from
  // vanishing.
  const QSize fixed(std::max(1, int(want.width + 0.5)), std::max(1, int(want.height + 0.5)));
  if (fixed != content) {
    // The resize comes back into this handler; the flag makes that inner call stop after the
    // layout. For content of 800 by 600 that must be 800 by 500, the window loses 100 in height,
    // and DoResize below then runs once with the final view size.
    resizing_ = true;
    resize(size() - content + fixed);
    resizing_ = false;
  }
  DoResize(*doc_, view_->width(), view_->height());
  if (doc_->drawer && doc_->plan && ShellHooks().drawerOpen && ShellHooks().drawerOpen(*doc_) &&
      ShellHooks().fillMiniatures)
    ShellHooks().fillMiniatures(*doc_);
}

void Wrapper::changeEvent(QEvent* event) {
  QMainWindow::changeEvent(event);
  // The event comes both when the window gains and when it loses activation; only the gain counts.
  if (event->type() == QEvent::ActivationChange && isActiveWindow()) becameMain();
}

void Wrapper::becameMain() {
  if (!doc_ || (doc_->flags & kDocDisposed)) return;
  gFrontDocument = doc_;
  auto it = std::find(gDocuments.begin(), gDocuments.end(), doc_);
  // Moves the document to the front and keeps the order of the others: with A, B, C open,
  // activating C gives C, A, B.
  if (it != gDocuments.end()) std::rotate(gDocuments.begin(), it, it + 1);
  // The font of selected notes has precedence; the page's font is declared when no notes are
  // selected or DeclareFontForNotes returns false.
  if (!(doc_->selectionState == 2 && DeclareFontForNotes(doc_->notes)) && doc_->page)
    DeclareFontSelection(doc_->page->font, doc_->page->fontSize);
  if (gTool == 4) hook::SetTool(*doc_, 4);
  Refresh(*doc_, 2);
}

// The saved form is renewed only after a successful save, so a failed one still leaves the
// document counted as changed when the window closes.
bool Wrapper::saveNow() {
  if (!doc_ || !ShellHooks().saveDocument) return false;
  if (!ShellHooks().saveDocument(*doc_)) return false;
  rememberSavedForm();
  return true;
}

void Wrapper::save() { saveNow(); }

void Wrapper::closeEvent(QCloseEvent* event) {
  if (sheet_) sheet_->close();  // an open sheet ends by its Cancel path first
  // revert sets closing_ beforehand to pass this question by, as the user has then already agreed
  // to lose the changes.
  if (doc_ && !closing_ && !(doc_->flags & kDocDisposed)) {
    CloseQuestion q = AskBeforeClosing(*doc_, baseline_, title());
    // Stays Cancel for actions that need no question; MayClose gets the action as well and decides
    // from both.
    CloseAnswer answer = CloseAnswer::Cancel;
    if (q.action == CloseAction::Ask || q.action == CloseAction::AskCannotSave) answer = answerQuestion(q);
    if (!MayClose(q.action, answer, [this] { return saveNow(); })) {
      event->ignore();
      return;
    }
  }
  closing_ = true;
  view_->removeTips();
  // Clearing doc_->window tells the destructor, which runs after this event, that the document is
  // already unregistered.
  if (doc_ && doc_->window == this) {
    UnregisterDocument(*doc_);
    doc_->window = nullptr;
  }
  if (doc_ && (doc_->flags & kDocDisposed)) {
    // Disposed by whoever holds it (a document that failed to open), who frees it next: the
    // window lets go of it now rather than read it when it is deleted.
    view_->setDoc(nullptr);
    view_->overlay()->setDoc(nullptr);
    doc_ = nullptr;
  }
  event->accept();
}

// With answerConfirm set no box is shown. Otherwise the named button is the default, and closing
// the box in another way counts as a refusal.
bool Wrapper::confirm(const std::string& message, const std::string& informative, const std::string& button) {
  if (answerConfirm) return answerConfirm(message, informative, button);
  QMessageBox box(QMessageBox::Warning, QString(), QString::fromStdString(message), QMessageBox::NoButton, this);
  box.setInformativeText(QString::fromStdString(informative));
  QPushButton* ok = box.addButton(QString::fromStdString(button), QMessageBox::AcceptRole);
  box.addButton("Cancel", QMessageBox::RejectRole);
  box.setDefaultButton(ok);
  box.exec();
  return box.clickedButton() == ok;
}

void Wrapper::revert() {
  if (!doc_ || !doc_->fid) return;
  if (!confirm("Do you want to revert to the most recently saved revision of the document \"" + title() + "\"?",
               "Your current changes will be lost", "Revert"))
    return;
  const std::string path = doc_->fid->file;  // copied: the document goes first
  closing_ = true;
  auto processFile = ShellHooks().processFile;
  QMainWindow::close();  // deletes this window later, with its document
  // The posted function holds only copies of the hook and the path, since this window and its
  // document may be gone when it runs.
  if (processFile) Services().post([processFile, path] { processFile(path); });
}

void DelayedRefresh(NMRdocument& doc) {
  auto* w = dynamic_cast<Wrapper*>(doc.window);
  if (!w) return;
  // The timer keeps no reference to the document. It reaches it through the guarded window, whose
  // doc() turns null when a closing window has let go of a disposed document.
  QPointer<Wrapper> guard(w);
  QTimer::singleShot(100, w, [guard] {
    if (guard && guard->doc() && !(guard->doc()->flags & kDocDisposed)) Refresh(*guard->doc(), 1);
  });
}

bool CreateWrapperWindow(NMRdocument& doc) {
  auto* w = new Wrapper(&doc);
  // The constructor has set doc.window to the new window. The window is not held here: it deletes
  // itself when closed.
  return doc.window == w;
}

bool CloseAllDocumentWindows() {
  for (QWidget* top : QApplication::topLevelWidgets())
    if (auto* w = qobject_cast<QMainWindow*>(top); w && dynamic_cast<Wrapper*>(w) && w->isVisible())
      if (!w->close()) return false;
  return true;
}

bool OpenWrapperWindow(const std::string& path) {
  Dossier dossier;
  dossier.file = dossier.path = path;
  FillDossier(dossier);
  std::unique_ptr<FID> fid = ReadXFile(&dossier, true).fid;
  if (!fid) return false;
  std::unique_ptr<NMRdocument> doc = NewNMRdocument(std::move(fid), true);
  if (!doc) return false;
  auto* window = dynamic_cast<Wrapper*>(doc->window);
  if (!window) return false;
  // Must precede adopt, which takes the pointer and leaves doc empty.
  window->setTitle(CopyDocumentTitle(*doc));
  window->adopt(std::move(doc));
  window->showNow();
  return true;
}
