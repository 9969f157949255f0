// How a change of the simulation reaches its document: the spectrum it is given, the one call
// that announces a change, the display buffer, and the stepping of a parameter.
#include "core/spectrum.h"
#include "document/nmrdocument.h"
#include "document/pagecommands.h"
#include "simulation/engine.h"
#include "simulation/simulatedspectrum.h"
#include "simulation/simulationhooks.h"

Theoric* SimulationOf(NMRdocument& doc) {
  if (!doc.spectrum || !(doc.spectrum->flags & kSpecSimulated)) return nullptr;
  return static_cast<Theoric*>(doc.spectrum->face);
}

void LivingTheory(Theoric& t, NMRdocument* doc, Spectrum& spectrum) {
  t.document = doc;
  t.spectrum = &spectrum;
  t.flags &= uint8_t(~kTheoKeepAxis);
  t.plotBuffer = {};
  MakeLines(t);
}

void ShowTheoric(Theoric& t, int mode) {
  if (t.spectrum) t.spectrum->flags |= kSpecBufferStale;
  MakeLines(t);
  if (mode & 2) RefreshDrawer(t);
  if (!t.document) return;
  if (mode & 1) DoFull(*t.document);
  else Refresh(*t.document, 3);
}

const std::vector<float>& TheoricDataPoints(Theoric& t, Spectrum& spectrum) {
  TheoricPlot(t, t.plotBuffer);
  spectrum.buffer = t.plotBuffer;
  return t.plotBuffer;
}

float IncrementValue(Theoric& t, int row, int steps) {
  if (row < 0 || size_t(row) >= EndOfTable(t.parameters)) return 0;
  QParameter& p = t.parameters[size_t(row)];
  if (p.flags & kQEquivalentK) return 0;  // its value bytes name another rate
  const double step = t.parameters[kQStep].value;
  double change = steps * step;  // Hz
  if (p.type == kQShift) change /= t.parameters[kQFrequency].value;  // ppm
  if (p.type == kQRate && p.value > 100 && step < 100) change *= 0.01 * p.value;  // relative stepping
  if (steps == 0) {
    if (p.type >= kQShift && p.type <= kQXCoupling && t.document) Refresh(*t.document, 1);
    return p.value;
  }
  float value = float(p.value + change);
  if (SetTheoricValue(t, row, value)) ShowTheoric(t, 0);
  return p.value;
}
