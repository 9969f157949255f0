// A document window of the shell as the document core sees it (DocumentWindow), with the Qt
// widgets behind it: the window itself and its content view (the NMRView).
#pragma once

#include <QWidget>

#include "document/documentwindow.h"

class ShellWindow : public DocumentWindow {
 public:
  virtual QWidget* widget() = 0;
  virtual QWidget* contentView() = 0;
};
