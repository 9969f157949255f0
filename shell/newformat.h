// The dialog that names a new page format.
#pragma once

#include <optional>
#include <string>

#include "shell/dialogcontroller.h"

class NewFormat : public DialogController {
 public:
  NewFormat();
  // Runs the dialog modally; the entered name when OK was pressed with a name, else none.
  std::optional<std::string> run();
  void saveChanges() override;
  void help() override;

  int OK = 0;
  std::string name = "new_format";
};

// A new NewFormat, run.
std::optional<std::string> AskNewFormatName();
