// One importer per vendor or program format. Each reads only the header and parameter files of
// a data set and returns a new raw-data descriptor, or none; none of them shows a message (format
// detection alerts). "path" importers get the dossier's path as detection left it (a sibling
// parameter file may have replaced its last component), "file" importers the file chosen.
#pragma once

#include <memory>
#include <string>

#include "import/fid.h"

// Bruker acquisition folders (bruker 1) and Win-NMR data sets (bruker 0); import/bruker.cpp.
std::unique_ptr<FID> BrukerFile(const std::string& path, int bruker);

// Path importers.
std::unique_ptr<FID> BrukerPVFile(const std::string& path);   // ParaVision
std::unique_ptr<FID> VarianFile(const std::string& path);
std::unique_ptr<FID> SpinSightFile(const std::string& path);
std::unique_ptr<FID> XEasyFile(const std::string& path);
std::unique_ptr<FID> MnovaFile(const std::string& path);
std::unique_ptr<FID> GXFile(const std::string& path);         // Jeol GX
std::unique_ptr<FID> PhilipsFile(const std::string& path);

// File importers.
std::unique_ptr<FID> OrleFile(const std::string& file);
std::unique_ptr<FID> AspectFile(const std::string& file);
std::unique_ptr<FID> TecmagFile(const std::string& file);     // NT-NMR
std::unique_ptr<FID> JeolFile(const std::string& file);       // Jeol Delta
std::unique_ptr<FID> JCAMP_File(const std::string& file);
std::unique_ptr<FID> GEmedicalFile(const std::string& file);
std::unique_ptr<FID> SiemensFile(const std::string& file);
std::unique_ptr<FID> MacNMRFile(const std::string& file);
std::unique_ptr<FID> AliceFile(const std::string& file);
std::unique_ptr<FID> ASCIIFile(const std::string& file);
std::unique_ptr<FID> PipeFile(const std::string& file);       // NMRPipe
std::unique_ptr<FID> MacFIDFile(const std::string& file);
std::unique_ptr<FID> SimpsonFile(const std::string& file);
std::unique_ptr<FID> NutsFile(const std::string& file);
