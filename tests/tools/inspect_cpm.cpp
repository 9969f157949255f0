/*
 * Opens a cross peaks manager file through the program's own import path and prints its contents
 * as plain text. The import leaves the manager in the global gCPM, which is printed and then
 * disposed of. When no manager results, the recorded alerts are printed instead, provided
 * recording services are installed.
 */
#include "tests/tools/inspect_cpm.h"

#include <cstdio>

#include "crosspeaks/crosspeaks.h"
#include "import/detect.h"
#include "platform/macroman.h"
#include "platform/numtext.h"
#include "platform/services.h"

namespace {

// Indexed by nucleus class, in the same order as the manager's resonance lists.
const char* const kClassNames[kNucleusClasses] = {"H", "C", "X"};

// Group and atom are stored in Mac Roman and converted here, so the output is UTF-8.
std::string Name(const Resonance& r) { return MacRomanToUtf8(r.group) + ":" + MacRomanToUtf8(r.atom); }

void PrintManager(const CrossPeaksManager& m) {
  std::printf("manager %s\n", m.path.c_str());
  std::string options;
  for (int32_t v : m.options) options += FormatC(" %d", v);
  std::printf("options%s\n", options.c_str());
  std::printf("distances %s\n", FormatC("%g %g %g %g %g", m.distances[0], m.distances[1], m.distances[2],
                                        m.distances[3], m.distances[4]).c_str());
  for (int c = 0; c < kNucleusClasses; ++c) {
    std::printf("resonances %s %zu\n", kClassNames[c], m.resonances[c].size());
    for (size_t i = 0; i < m.resonances[c].size(); ++i) {
      const Resonance& r = *m.resonances[c][i];
      std::printf("  %zu %s %s sdev %s numHs %d entries %zu\n", i, Name(r).c_str(), FormatC("%.4f", r.ppm).c_str(),
                  FormatC("%.4f", r.sdev).c_str(), r.numHs, r.entries.size());
    }
  }
  for (size_t i = 0; i < m.experiments.size(); ++i) {
    const ManagedExperiment& e = *m.experiments[i];
    std::printf("experiment %zu tag %s\n  path %s\n  nuclei %d %d %d %d peaks %zu\n", i, e.tag.c_str(), e.path.c_str(),
                e.dimensions[0], e.dimensions[1], e.dimensions[2], e.dimensions[3], e.crossPeaks.size());
    for (size_t k = 0; k < e.crossPeaks.size(); ++k) {
      const CrossPeak& p = *e.crossPeaks[k];
      std::string line = FormatC("  peak %zu", k);
      for (const CPEntry& x : p.entry)
        line += FormatC(" f%d %s %s", x.fIndex, FormatC("%.4f", x.ppm).c_str(), Name(*x.resonance).c_str());
      // Volume and reference are read from the first entry, the sigmas from the first two. A
      // volume of zero leaves the whole part out.
      if (p.entry[0].volume != 0)
        line += FormatC(" volume %.6g sigma %.4g %.4g", p.entry[0].volume, p.entry[0].sigma, p.entry[1].sigma);
      if (p.entry[0].reference) line += " reference";
      std::printf("%s\n", line.c_str());
    }
  }
}

}  // namespace

int InspectManagerFile(const std::string& path) {
  // Must come before ReadXFile, which needs the hooks to recognise and load a manager.
  InstallCrossPeaksHooks();
  RecordingServices* rec = RecordedServices();
  // Drops earlier alerts, so a failure prints only those raised by this file.
  if (rec) rec->alerts.clear();
  Dossier dossier;
  dossier.file = dossier.path = path;
  FillDossier(dossier);
  const XFileResult result = ReadXFile(&dossier, true);
  if (!result.crossPeaksManager || !gCPM) {
    if (rec)
      for (const auto& alert : rec->alerts) std::printf("alert %s: %s\n", alert.title.c_str(), alert.message.c_str());
    return 1;
  }
  PrintManager(*gCPM);
  // Frees the global manager after its last use, so a following call starts without it.
  DisposeCPM();
  return 0;
}
