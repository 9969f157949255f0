// Going back to a data set's vendor files after the import: the acquisition date, scans and
// relaxation delay for the legend, the solvent, pulse sequence and temperature of a document
// that has none, and the vendor's own parameter file shown in the user's text editor. Only
// Bruker and Varian data sets are served; other formats get the defaults.
#pragma once

#include <optional>
#include <string>

#include "import/fid.h"

// Fills summary from the data set's vendor files; other formats give the date "unknown", 0 scans
// and a delay of 0. A parser that cannot find its file leaves summary as it was.
void ExtractDetails(const FID& fid, ExperimentSummary& summary);
// The parsers: path is any file of the folder holding "acqus" (Bruker) or "procpar" (Varian).
void BrukerDetails(const std::string& path, ExperimentSummary& summary);
void VarianDetails(const std::string& path, ExperimentSummary& summary);

// The three document fields a late rescue fills.
struct RescuedFields {
  std::string solvent;
  std::string pulseSequence;
  float temperature = 0;  // kelvin
};
// Imports the Bruker or Varian data set again for its acquisition details; without them (other
// formats, a failed import) the solvent becomes "unknown" and the pulse sequence "??", and the
// temperature keeps its value.
void LateRescue(const FID& fid, RescuedFields& fields);

// The vendor parameter file of a data set: "procpar" beside Varian data; for Bruker
// "pdata/1/parm.txt" of the experiment folder when it exists, else "acqus". None otherwise.
std::optional<std::string> VendorParameterFile(const FID& fid);
// Asks the desktop to open that file with its default application (the path goes as a file,
// never through a command line). Silent when there is none or it cannot be opened.
void OriginalParameters(const FID& fid);

// The experiment folder of a Bruker data file: the folder of "fid" or "ser", three levels above
// processed data ("pdata/1/1r").
std::string BrukerExperimentFolder(const std::string& dataFile);
