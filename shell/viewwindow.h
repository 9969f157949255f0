// A plain document window: the NMRView as its content with the overlay over it. It owns its
// document from the moment it is handed over and disposes of it when it closes.
#pragma once

#include <QWidget>

#include <memory>
#include <string>

#include "shell/shellwindow.h"

class NMRView;
struct NMRdocument;

class ViewWindow : public QWidget, public ShellWindow {
 public:
  explicit ViewWindow(NMRdocument* doc);
  ~ViewWindow() override;

  void adopt(std::unique_ptr<NMRdocument> doc);
  NMRView* view() const { return view_; }

  QWidget* widget() override { return this; }
  QWidget* contentView() override;
  void redraw(int mask) override;
  void drawNow(int mask) override;
  void* mouseView() override;
  void close() override { QWidget::close(); }
  void setTitle(const std::string& title) override;
  std::string title() const override;
  PageRect contentRect() const override;
  void setContentRect(const PageRect& rect) override;
  void showNow() override;

 protected:
  void closeEvent(QCloseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void dropDocument();
  NMRdocument* doc_;
  std::unique_ptr<NMRdocument> owned_;
  NMRView* view_;
  bool closing_ = false;
};

// Makes documents with a window get a ViewWindow.
void InstallShellWindows();
