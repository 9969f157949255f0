// The question the Varian importer asks when the axis letters of "procpar" cannot be read: which
// nucleus each dimension shows, and optionally the centre of its axis. The shell installs an
// answerer that runs the "Varian" dialog; until then (and in headless tools) the dialog's own
// defaults answer. Tests install their own answerer.
#pragma once

#include <array>
#include <functional>
#include <string>

// Nucleus indexes of an answer.
enum VarianNucleus : int {
  kVarianObserve = 0,         // "tn", frequency "sfrq"
  kVarianDecoupler = 1,       // "dn", frequency "dfrq"
  kVarianSecondDecoupler = 2, // "dn2", frequency "dfrq2"
};

// What the dialog shows and what it gives back. Row i (0 first) is dimension f-(n - i): row 0
// the direct dimension, row 1 the first indirect one, row 2 the second.
struct VarianAxisQuestion {
  int n = 0;                          // dimensions, 1 to 3
  std::array<std::string, 3> nuclei;  // texts of "tn", "dn", "dn2" up to their closing quote
};
struct VarianAxisAnswer {
  std::array<int, 3> codes = {kVarianObserve, kVarianObserve, kVarianObserve};
  std::array<float, 3> centres = {0, 0, 0};  // ppm; 0: none typed
};

using VarianAxisAnswerer = std::function<VarianAxisAnswer(const VarianAxisQuestion&)>;

// Installs an answerer and returns the one it replaced (empty: the defaults were answering).
VarianAxisAnswerer SetVarianAxisAnswerer(VarianAxisAnswerer answerer);

// The dialog's defaults: every pop-up on its first entry (the first non-empty nucleus text, the
// observe nucleus when "tn" is set), every centre field 0.
VarianAxisAnswer DefaultVarianAxisAnswer(const VarianAxisQuestion& question);

// Asks through the installed answerer (or the defaults) for n dimensions and writes each
// dimension's nucleus index (0 observe, 1 first decoupler, 2 second decoupler) into codes and
// the centre typed (ppm, 0 = none) into centres. An answer out of range is taken as the
// default for that row; the dialog cannot be cancelled.
void AskTheUser(int n, int codes[3], float centres[3], const std::array<std::string, 3>& nuclei);
