// vosk-inspect PATH... [--dump PREFIX] [--processed] [--details]: opens each path the way the program does,
// headless, and prints a stable summary of what it gets: the raw-data descriptor and its decoded
// points, then the spectrum of the document opened from it (transformed and phased as a new data
// set is), or for a cross peaks manager file (".cpm") the manager it makes; --processed turns on
// the preference that reads vendor-processed data where there are some; --details prints instead what the legend and the title editor take from the vendor files
// (date, scans, delay; solvent, pulse sequence, temperature) and the parameter file the program
// would show. On a path it cannot open it prints the alert
// the program would show and exits 1. A test-only tool.
#include <cstdio>
#include <string>
#include <vector>

#include "core/preferences.h"
#include "document/nmrdocument.h"
#include "import/decoder.h"
#include "import/details.h"
#include "platform/numtext.h"
#include "platform/services.h"
#include "tests/tools/inspect_cpm.h"
#include "tests/tools/inspect_open.h"
#include "tests/tools/inspect_summary.h"

namespace {

// The vendor-file services on one descriptor.
std::string DetailsSummary(const std::string& path, const FID& fid) {
  ExperimentSummary summary;
  ExtractDetails(fid, summary);
  RescuedFields fields;
  LateRescue(fid, fields);
  RecordingServices* rec = RecordedServices();
  rec->opened.clear();
  OriginalParameters(fid);
  std::string out = "path " + path + "\nformat " + fid.label + "\n";
  out += FormatC("details date \"%s\" scans %d delay %g\n", summary.date, summary.scans, summary.delay);
  out += FormatC("rescue solvent \"%s\" pulse sequence \"%s\" temperature %g\n", fields.solvent.c_str(),
                 fields.pulseSequence.c_str(), fields.temperature);
  out += "parameters " + (rec->opened.empty() ? std::string("none") : rec->opened.front()) + "\n";
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> paths;
  std::string dump;
  bool processed = false, details = false;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--dump" && i + 1 < argc)
      dump = argv[++i];
    else if (a == "--processed")
      processed = true;
    else if (a == "--details")
      details = true;
    else
      paths.push_back(a);
  }
  if (paths.empty()) {
    std::fprintf(stderr, "usage: vosk-inspect PATH... [--dump PREFIX] [--processed] [--details]\n");
    return 2;
  }
  InstallServices(std::make_unique<RecordingServices>());
  SetUpPreferences();
  if (processed) global->flags |= kPrefReadProcessedData;
  int status = 0;
  for (size_t p = 0; p < paths.size(); ++p) {
    if (paths[p].ends_with(".cpm")) {
      if (InspectManagerFile(paths[p]) != 0) status = 1;
      continue;
    }
    RecordingServices* rec = RecordedServices();
    rec->alerts.clear();
    std::unique_ptr<FID> fid = OpenForInspection(paths[p]);
    if (details && fid) {
      std::fputs(DetailsSummary(paths[p], *fid).c_str(), stdout);
      continue;
    }
    Spectrum s;
    int e = fid ? ReadFID(*fid, s) : 1;
    if (e != 0) {
      for (const auto& alert : rec->alerts) std::printf("alert %s: %s\n", alert.title.c_str(), alert.message.c_str());
      if (rec->alerts.empty()) std::printf("alert Not Enough Memory: Try reducing the size of the spectrum\n");
      status = 1;
      continue;
    }
    std::fputs(InspectSummary(paths[p], *fid, s).c_str(), stdout);
    if (!dump.empty()) {
      std::string prefix = paths.size() > 1 ? dump + "." + std::to_string(p) : dump;
      if (!DumpPoints(s, prefix)) status = 1;
    }
    // The program's own road: the descriptor becomes a document, processed automatically.
    rec->alerts.clear();
    std::unique_ptr<NMRdocument> doc = NewNMRdocument(std::move(fid), false);
    for (const auto& alert : rec->alerts) std::printf("alert %s: %s\n", alert.title.c_str(), alert.message.c_str());
    if (!doc) {
      std::printf("processed none\n");
      status = 1;
      continue;
    }
    std::fputs(ProcessedSummary(*doc).c_str(), stdout);
  }
  return status;
}
