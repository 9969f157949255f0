// The platform services on Qt Widgets.
#pragma once

#include <QCursor>
#include <map>

#include "platform/services.h"

class QtServiceBackend : public ServiceBackend {
 public:
  void runSimpleAlert(const std::string& title, const std::string& message) override;
  bool runQuestion(const std::string& message, const std::string& informative, const std::string& defaultButton,
                   const std::string& alternateButton) override;
  void playSound(const std::string& name) override;
  void setCursor(int code) override;
  bool openWithDefaultApplication(const std::string& path) override;
  void post(std::function<void()> fn) override;
  void declareFontSelection(const std::string& font, double size) override {
    if (fontSelection) fontSelection(font, size);
  }

  // Where the font chooser of the shell takes the declared selection; none until it exists.
  std::function<void(const std::string& font, double size)> fontSelection;

  // The cursor a code stands for (tool images from the resource folder, else Qt shapes).
  QCursor cursorFor(int code);

 private:
  std::map<int, QCursor> toolCursors_;
  bool overriding_ = false;
};
