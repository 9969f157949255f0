// Helpers of the shell tests: the headless application, a plain document window whose content
// view records what reaches it.
#pragma once

#include <QApplication>
#include <QWidget>

#include <vector>

#include "shell/shellwindow.h"

void EnsureApplication();
// Runs what was deleted later and posted, as the end of the current event would.
void EndOfEvent();

class RecordingView : public QWidget {
 public:
  std::vector<QString> keys;
  int wheels = 0;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
};

class TestWindow : public QWidget, public ShellWindow {
 public:
  TestWindow() : view(new RecordingView) { view->setParent(this); }
  QWidget* widget() override { return this; }
  QWidget* contentView() override { return view; }
  void close() override { QWidget::close(); }
  RecordingView* view;
};
