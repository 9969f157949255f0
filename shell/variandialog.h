// The "Varian" dialog: which nucleus each dimension of a Varian data set shows, when the axis
// letters of its "procpar" cannot be read. One row per dimension: a label (tag 100 + i), a
// pop-up of the nuclei (200 + i) and a centre field in ppm (400 + i).
#pragma once

#include <array>
#include <string>

#include "import/varianaxes.h"
#include "shell/dialogcontroller.h"

class Varian : public DialogController {
 public:
  Varian();
  // Fills the rows for n dimensions, runs the dialog modally and reads the choices back.
  // The dialog cannot be cancelled: every way out keeps what the rows show.
  void doit(int n, int codes[3], float centres[3], const std::array<std::string, 3>& nuclei);

 private:
  void build();
};

// Makes the importer ask through the dialog.
void InstallVarianDialog();
