/*
 * Keeps one shared font dialog and passes the user's choices to a replaceable target function.
 * InstallFontPanel wires both directions: choices go to the front document's view, and a declared
 * font goes to SetFontPanelSelection. The flag gDeclaring keeps the two apart.
 */
#include "shell/fontpanel.h"

#include "document/nmrdocument.h"
#include "platform/qt/qtservices.h"
#include "shell/dialogcontroller.h"
#include "shell/nmrview.h"

namespace {

std::function<void(const QFont&)>& Target() {
  static std::function<void(const QFont&)> target;
  return target;
}
bool gDeclaring = false;

}  // namespace

QFontDialog* FontPanel() {
  static QFontDialog* panel = nullptr;
  if (!panel) {
    panel = new QFontDialog;
    panel->setOption(QFontDialog::NoButtons);
    panel->setModal(false);
    panel->setWindowTitle("Fonts");
    QObject::connect(panel, &QFontDialog::currentFontChanged, panel, [](const QFont& font) {
      if (!gDeclaring && Target()) Target()(font);
    });
  }
  return panel;
}

void ShowFontPanel() {
  FontPanel()->show();
  FontPanel()->raise();
}

void SetFontPanelSelection(const std::string& font, double size) {
  // "Helvetica-Bold": family before the dash, style after it.
  std::string family = font.substr(0, font.find('-'));
  // A name without a dash is the family as a whole.
  QFont f(QString::fromStdString(family));
  if (font.find("Bold") != std::string::npos) f.setBold(true);
  if (font.find("Italic") != std::string::npos || font.find("Oblique") != std::string::npos) f.setItalic(true);
  if (size > 0) f.setPointSizeF(size);
  // setCurrentFont can emit currentFontChanged before it returns, so the flag must enclose the
  // call; otherwise the declared font would come back to the document as a choice.
  gDeclaring = true;
  FontPanel()->setCurrentFont(f);
  gDeclaring = false;
}

void InstallFontPanel() {
  // Each choice goes to the view of the front document.
  SetFontPanelTarget([](const QFont& font) {
    // The front document is looked up at each choice, so the target follows a change of window;
    // without an NMRView in front the choice is dropped.
    if (auto* view = dynamic_cast<NMRView*>(ContentViewOf(gFrontDocument))) view->changeFont(font);
  });
  if (auto* qt = dynamic_cast<QtServiceBackend*>(&Services()))
    qt->fontSelection = [](const std::string& font, double size) { SetFontPanelSelection(font, size); };
}

void SetFontPanelTarget(std::function<void(const QFont&)> target) { Target() = std::move(target); }
