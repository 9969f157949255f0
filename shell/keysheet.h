// The window of the sheets under which the user keeps working in the document (the baseline
// sheet): Tab, Return and Escape work the sheet; every other key and the wheel go to the view
// of the front document, and the sheet is then told to refresh.
#pragma once

#include <QDialog>

#include <functional>

class KeySheet : public QDialog {
 public:
  explicit KeySheet(QWidget* parent = nullptr) : QDialog(parent) {}
  // What the sheet's controller does after a forwarded key or wheel turn; none: nothing.
  std::function<void()> refresh;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;

 private:
  bool forward(QEvent* event);
};
