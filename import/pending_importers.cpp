// Importers not written yet: each recognises nothing until its own file replaces its line here.
#include "import/importers.h"

std::unique_ptr<FID> BrukerPVFile(const std::string&) { return nullptr; }
std::unique_ptr<FID> SpinSightFile(const std::string&) { return nullptr; }
std::unique_ptr<FID> MnovaFile(const std::string&) { return nullptr; }
std::unique_ptr<FID> PhilipsFile(const std::string&) { return nullptr; }
std::unique_ptr<FID> TecmagFile(const std::string&) { return nullptr; }
std::unique_ptr<FID> SiemensFile(const std::string&) { return nullptr; }
std::unique_ptr<FID> PipeFile(const std::string&) { return nullptr; }
std::unique_ptr<FID> SimpsonFile(const std::string&) { return nullptr; }
std::unique_ptr<FID> NutsFile(const std::string&) { return nullptr; }
