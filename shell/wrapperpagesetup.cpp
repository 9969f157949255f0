// The page-layout sheet and the colour panel of document windows, and the hooks that give the
// document core its windows and page set-up.
#include <QColorDialog>
#include <QGuiApplication>
#include <QScreen>
#include <QPageLayout>
#include <QPageSetupDialog>
#include <QPageSize>
#include <QPointer>
#include <QPrinter>

#include "document/documenthooks.h"
#include "document/inputhooks.h"
#include "document/nmrdocument.h"
#include "document/saveddocument.h"
#include "shell/nmrview.h"
#include "shell/printinfo.h"
#include "shell/wrapper.h"
#include "shell/wrapperhooks.h"

namespace {

QPointer<QColorDialog> gColorPanel;

}  // namespace

void ToPrinter(const PrintInfo& info, QPrinter& printer) {
  if (!info.printer.empty()) printer.setPrinterName(QString::fromStdString(info.printer));
  QPageSize size(QSizeF(info.paperWidth, info.paperHeight), QPageSize::Point, QString::fromStdString(info.paper),
                 QPageSize::FuzzyMatch);
  QPageLayout layout(size, info.orientation ? QPageLayout::Landscape : QPageLayout::Portrait,
                     QMarginsF(info.margins[0], info.margins[1], info.margins[2], info.margins[3]), QPageLayout::Point);
  printer.setPageLayout(layout);
}

namespace {

PrintInfo FromPrinter(QPrinter& printer) {
  PrintInfo info;
  const QPageLayout layout = printer.pageLayout();
  const QSizeF points = layout.pageSize().size(QPageSize::Point);
  info.paper = layout.pageSize().key().toStdString();
  info.paperWidth = points.width();
  info.paperHeight = points.height();
  info.orientation = layout.orientation() == QPageLayout::Landscape ? 1 : 0;
  const QMarginsF m = layout.margins(QPageLayout::Point);
  info.margins[0] = m.left();
  info.margins[1] = m.top();
  info.margins[2] = m.right();
  info.margins[3] = m.bottom();
  info.printer = printer.printerName().toStdString();
  // Checked like stored data: nothing absurd leaves the sheet.
  return DecodePrintInfo(EncodePrintInfo(info));
}

}  // namespace

void Wrapper::runPageLayout() {
  if (!doc_ || sheet_) return;
  auto printer = std::make_shared<QPrinter>();
  ToPrinter(EnsurePrintInfo(*doc_), *printer);
  auto* dialog = new QPageSetupDialog(printer.get(), this);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->setWindowModality(Qt::WindowModal);
  sheet_ = dialog;
  QObject::connect(dialog, &QDialog::finished, this, [this, printer](int result) {
    sheet_ = nullptr;
    if (result == QDialog::Accepted && doc_) SetDocumentPrintInfo(*doc_, FromPrinter(*printer));
    pageLayoutDidEnd(result == QDialog::Accepted);
  });
  dialog->open();
}

void Wrapper::pageLayoutDidEnd(bool ok) {
  if (!ok || !doc_ || (doc_->flags & kDocDisposed)) return;
  doc_->flags &= ~uint16_t(kDocFreeSize);
  AdjustWindow(*doc_);
  Refresh(*doc_, 3);
  const WrapperHooks& h = ShellHooks();
  if (doc_->drawer && doc_->plan) {
    if (h.updateMiniature)
      for (int p = NumberOfPages(*doc_); p >= 1; --p) h.updateMiniature(*doc_, p);
    if (h.fillMiniatures) h.fillMiniatures(*doc_);
  }
  KeepAsSharedPrintInfo(*doc_);
}

void Wrapper::toggleColorPanel(const RGBColor& colour) {
  if (gColorPanel && gColorPanel->isVisible()) {
    gColorPanel->close();
    return;
  }
  if (!gColorPanel) {
    gColorPanel = new QColorDialog();
    gColorPanel->setAttribute(Qt::WA_DeleteOnClose);
    gColorPanel->setOption(QColorDialog::NoButtons);
    QObject::connect(gColorPanel, &QColorDialog::currentColorChanged, [](const QColor& c) {
      NMRdocument* doc = gFrontDocument;
      if (!doc || (doc->flags & kDocDisposed) || !doc->spectrum) return;
      // changeColor: channels times 65535, truncated to 16 bits
      RGBColor rgb{uint16_t(c.redF() * 65535), uint16_t(c.greenF() * 65535), uint16_t(c.blueF() * 65535)};
      SetColorCommand(*doc, rgb, 0);
    });
  }
  gColorPanel->blockSignals(true);
  gColorPanel->setCurrentColor(QColor::fromRgbF(colour.red / 65535.f, colour.green / 65535.f, colour.blue / 65535.f, 1));
  gColorPanel->blockSignals(false);
  gColorPanel->show();
  gColorPanel->raise();
}

void InstallPageSetupHooks() {
  // The page area of a fixed-size document: the printable part of its page set-up.
  TheInputHooks().getAdjustedPageRect = [](NMRdocument& doc) {
    const PageSize size = GetAdjustedPageRect(doc);
    return PageRect{0, 0, size.width, size.height};
  };
  // The room a window may take, screen points with the origin at the bottom-left; the palette's
  // strip is left out by whoever installed a narrower one.
  if (!TheInputHooks().availableSpace)
    TheInputHooks().availableSpace = [](const PageRect&) {
      const QScreen* screen = QGuiApplication::primaryScreen();
      if (!screen) return PageRect{};
      const QRect all = screen->geometry(), room = screen->availableGeometry();
      return PageRect{double(room.x()), double(all.height() - (room.y() + room.height())), double(room.width()),
                      double(room.height())};
    };
}

void InstallWrapperWindows() {
  Hooks().createWindow = CreateWrapperWindow;
  InstallViewHooks();
  InstallPageSetupHooks();
  Hooks().delayedRefresh = DelayedRefresh;
  // Until the application opens files itself, reverting opens the data set in a new window.
  if (!ShellHooks().processFile) ShellHooks().processFile = [](const std::string& path) { OpenWrapperWindow(path); };
  Hooks().pageSetup = [](NMRdocument& doc) {
    if (auto* w = dynamic_cast<Wrapper*>(doc.window)) w->runPageLayout();
  };
  // Saving beside the data, and the window's page set-up inside the saved document.
  ShellHooks().saveDocument = SaveDocument;
  ShellHooks().savedDocumentPath = SavedDocumentPath;
  ShellHooks().documentProperty = [](NMRdocument& doc) -> std::optional<PValue> {
    if (SavedDocumentPath(doc).empty()) return std::nullopt;
    return DocumentToProperty(doc);
  };
  Hooks().restorePrintInfo = [](NMRdocument& doc, const PValue::Bytes& archived) { RestorePrintInfo(&doc, archived); };
  Hooks().storePrintInfo = [](NMRdocument& doc) { return StorePrintInfo(doc); };
}
