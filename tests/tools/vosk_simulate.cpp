// vosk-simulate [FILE.spins] [--points OUT.csv]: restores the spin systems of a ".spins" file or
// saved simulation (none: a new default simulation) and prints a stable summary: the skeleton,
// the parameter table, the Hilbert spaces, the frame of the simulated spectrum and the lines of
// each space; --points writes the simulated points (frequency in Hz, value) as CSV. A file that
// cannot be read prints a message and exits 1. A test-only tool.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "core/preferences.h"
#include "platform/services.h"
#include "platform/atomicfile.h"
#include "simulation/engine.h"
#include "simulation/simulatedspectrum.h"
#include "simulation/theoric.h"

namespace {

void PrintTable(const Theoric& t) {
  std::printf("parameters %d\n", t.numberOfParameters);
  for (int i = 0; i < t.numberOfParameters; ++i) {
    const QParameter& p = t.parameters[size_t(i)];
    std::printf("  %2d \"%s\" type %d flags 0x%02X ", i, p.labelText().c_str(), p.type, p.flags);
    if (p.flags & kQEquivalentK) std::printf("equivalent \"%s\"", EquivalentLabel(p).c_str());
    else std::printf("value %g", p.value);
    for (const NucleusRef& r : p.references)
      std::printf(" (%d,%d,%d%s)", r.subject, r.partner, r.systemID, r.cellMark ? "*" : "");
    std::printf("\n");
  }
}

void PrintSpaces(const Theoric& t) {
  std::printf("spaces %zu\n", t.spaces.size());
  for (int sys = 0; sys < t.numberOfSystems; ++sys) {
    for (int s = t.firstSpace[sys]; s < t.firstSpace[sys + 1]; ++s) {
      const HilbertSpace& h = t.spaces[size_t(s)];
      std::printf("  %d system %d nuclei %d states %d X %d weight %.6g population %g\n", s, sys + 1, h.nuclei,
                  h.states, h.Xnumber, h.weight, t.populations[sys]);
    }
  }
}

// Lines of each space by position; lines closer than 0.001 Hz are printed as one (intensities
// summed, widths weighted), since equivalent nuclei share them out freely.
void PrintLines(const Theoric& t) {
  for (size_t s = 0; s < t.spaces.size(); ++s) {
    std::vector<Line> lines = t.spaces[s].lines;
    std::sort(lines.begin(), lines.end(), [](const Line& a, const Line& b) { return a.position < b.position; });
    std::vector<Line> merged;
    for (const Line& l : lines) {
      if (!merged.empty() && l.position - merged.back().position <= 1e-3f) {
        Line& m = merged.back();
        const float sum = m.intensity + l.intensity;
        if (sum > 0) m.width = (m.width * m.intensity + l.width * l.intensity) / sum;
        m.intensity = sum;
      } else {
        merged.push_back(l);
      }
    }
    std::printf("lines of space %zu: %d (%zu positions)\n", s, t.spaces[s].numberOfLines, merged.size());
    for (const Line& l : merged) {
      std::printf("  %.4f Hz  %.6g", l.position, l.intensity);
      if (!t.widths.empty()) std::printf("  width %.4f", l.width);
      std::printf("\n");
    }
  }
}

void PrintFrame(Theoric& t) {
  const NMRFrame& f = SimulationFrame(t);
  std::printf("frame %d points from %.6f ppm over %.6f ppm at %g MHz; first point %.6f Hz, %.6f Hz per point\n",
              f.pts, f.start, f.range, f.MHz, FirstPointHz(t), HzPerPoint(t));
}

bool WritePoints(Theoric& t, const std::string& path) {
  std::vector<float> points;
  TheoricPlot(t, points);
  std::string csv = "Hz,value\n";
  char row[64];
  for (size_t k = 0; k < points.size(); ++k) {
    std::snprintf(row, sizeof row, "%.6f,%.9g\n", FirstPointHz(t) - double(k) * HzPerPoint(t), points[k]);
    csv += row;
  }
  return WriteFileAtomically(path, csv);
}

}  // namespace

int main(int argc, char** argv) {
  std::string file, csv;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--points" && i + 1 < argc) csv = argv[++i];
    else if (file.empty() && a.rfind("--", 0) != 0) file = a;
    else {
      std::fprintf(stderr, "usage: vosk-simulate [FILE.spins] [--points OUT.csv]\n");
      return 2;
    }
  }
  InstallServices(std::make_unique<RecordingServices>());
  // Factory settings only, so that the summaries do not depend on saved user defaults.
  static Preferences preferences;
  global = &preferences;
  FactoryDefaults(false);
  std::unique_ptr<Theoric> t;
  if (!file.empty()) {
    std::optional<PValue> contents = ReadPlistFile(file);
    const PValue* spins = contents ? contents->find("spin systems") : nullptr;
    if (!spins || !spins->isDict()) {
      std::printf("cannot read spin systems from %s\n", file.c_str());
      return 1;
    }
    t = RestoreTheory(*spins);
  } else {
    t = DummyTheoric();
  }
  std::printf("skeleton %s\nsystems %d flags 0x%02X exchange %s\n", t->skeleton, t->numberOfSystems, t->flags,
              t->exchange ? "on" : "off");
  PrintTable(*t);
  PrintSpaces(*t);
  std::printf("total lines %d\n", MakeLines(*t));
  PrintFrame(*t);
  PrintLines(*t);
  int status = 0;
  if (!csv.empty() && !WritePoints(*t, csv)) {
    std::printf("cannot write %s\n", csv.c_str());
    status = 1;
  }
  for (const RecordingServices::Alert& a : RecordedServices()->alerts)
    std::printf("alert %s: %s\n", a.title.c_str(), a.message.c_str());
  return status;
}
