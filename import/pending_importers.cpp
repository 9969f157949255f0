// Importers not written yet: each recognises nothing until its own file replaces its line here.
#include "import/importers.h"

std::unique_ptr<FID> XEasyFile(const std::string&) { return nullptr; }
std::unique_ptr<FID> OrleFile(const std::string&) { return nullptr; }
std::unique_ptr<FID> AspectFile(const std::string&) { return nullptr; }
std::unique_ptr<FID> GEmedicalFile(const std::string&) { return nullptr; }
std::unique_ptr<FID> MacNMRFile(const std::string&) { return nullptr; }
std::unique_ptr<FID> AliceFile(const std::string&) { return nullptr; }
std::unique_ptr<FID> MacFIDFile(const std::string&) { return nullptr; }
