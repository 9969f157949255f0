// Which format a chosen file or folder is in: Finder type, saved document beside it, sibling
// parameter files, extension, and the first 48 bytes, in that order.
#include "import/detect.h"

#include <cstring>

#include "core/preferences.h"
#include "import/filepaths.h"
#include "import/importhooks.h"

namespace {

constexpr size_t kProbeBytes = 48;

uint32_t BigEndian16(const unsigned char* b) { return (uint32_t(b[0]) << 8) | b[1]; }
uint32_t BigEndian32(const unsigned char* b) {
  return (uint32_t(b[0]) << 24) | (uint32_t(b[1]) << 16) | (uint32_t(b[2]) << 8) | b[3];
}

// By the first 48 bytes; kFormatUnknown when nothing matches.
int FormatByContent(const std::string& bytes, const std::string& name) {
  const auto* b = reinterpret_cast<const unsigned char*>(bytes.data());
  // Aspect: "G" 0x84 0xF5 in either order.
  if (b[1] == 0x84 && ((b[0] == 'G' && b[2] == 0xF5) || (b[2] == 'G' && b[0] == 0xF5))) return kFormatAspect;
  // NMRPipe: a zero first word and the float 2.345 at byte 8, in either byte order.
  uint32_t w8 = BigEndian32(b + 8);
  if (BigEndian32(b) == 0 && (w8 == 0x4016147B || w8 == 0x7B141640)) return kFormatPipe;
  // Text after leading blanks and control characters.
  size_t skip = 0;
  while (skip < kProbeBytes && b[skip] <= 0x20) ++skip;
  std::string_view text(bytes.data() + skip, kProbeBytes - skip);
  if (text.starts_with("##TITLE=")) return kFormatJCAMP;
  if (text.starts_with("SIMP")) return kFormatSimpson;
  if (bytes.starts_with("JEOL.NMR") || bytes.starts_with("RMN.LOEJ")) return kFormatJeolDelta;
  if (std::memcmp(b + 41, "NMR", 3) == 0) return kFormatGEmedical;
  if (std::memcmp(b, "\x01\x02\x03\x04\x00", 5) == 0) return kFormatNuts;
  uint32_t at6 = BigEndian16(b + 6);
  if (at6 >= 9001 && at6 <= 9712) return kFormatMacNMR;
  // Win-NMR: a base name of exactly six characters ending in a digit, and an extension.
  size_t dot = name.rfind('.');
  if (dot == 6 && name[5] >= '0' && name[5] <= '9' && dot + 1 < name.size()) return kFormatWinNMR;
  return kFormatUnknown;
}

int FormatByExtension(const std::string& extension) {
  static const struct {
    const char* extension;
    int code;
  } kTable[] = {{"tnt", kFormatTecmag}, {"rda", kFormatSiemens}, {"txt", kFormatASCII},  {"csv", kFormatASCII}, {"als", kFormatAlice},
                {"mnova", kFormatMnova}, {"jdf", kFormatJeolDelta}, {"SDAT", kFormatPhilips},
                {"SPAR", kFormatPhilips}, {"vosk", kFormatVosk},     {"spins", kFormatSpinSystem},
                {"cpm", kFormatCrossPeaks}, {"16", kFormatXEasy},    {"param", kFormatXEasy}};
  if (extension.starts_with("GX") || extension.starts_with("gx")) return kFormatJeolGX;
  for (const auto& row : kTable)
    if (extension == row.extension) return row.code;
  return kFormatUnknown;
}

}  // namespace

const char* FormatLabel(int code) {
  static const char* const kLabels[] = {
      "Vosk",       "Bruker",   "ParaVision", "Varian",     "Spinsight", "Win-NMR", "CARA-XEasy",
      "Vosk",       "Vosk",     "Orle-MR",    "MestReNova", "Aspect",    "NT-NMR",  "Jeol Delta",
      "Jeol GX",    "JCAMP-DX", "GE_MED_NMR", "Siemens",    "Philips",   "MacNMR",  "Alice",
      "ASCII",      "NMRPipe",  "MacFID",     "Simpson",    "Nuts 2"};
  if (code < 0 || code >= static_cast<int>(std::size(kLabels))) return "Vosk";
  return kLabels[code];
}

namespace {

int Detect(Dossier& d, bool savedDocuments) {
  if (d.path.empty()) d.path = d.file;
  const std::string original = d.path;
  // A folder is probed from inside: its entries are the siblings.
  const bool folder = IsFolder(original);
  auto sibling = [&](std::string_view name) {
    return folder ? original + "/" + std::string(name) : WithLastComponent(original, name);
  };
  // Probes a sibling: the dossier's path names it and, when it exists, its parent reference.
  auto probe = [&](std::string_view name) {
    d.path = sibling(name);
    if (!IsFile(d.path)) return false;
    d.parent = d.path;
    return true;
  };

  // By Finder type.
  switch (d.type) {
    case OSType("MR00"): return kFormatVoskMR00;
    case OSType("VURE"): return kFormatCrossPeaks;
    case OSType("MR3D"): return kFormatVosk;
    case OSType("SpSy"): return kFormatSpinSystem;
    default: break;
  }
  // A saved document beside the data: named after the file, or the folder's "plist.vosk".
  if (savedDocuments && !d.name.empty() && probe(d.name)) return kFormatVosk;
  if (savedDocuments && probe("plist.vosk")) return kFormatVosk;
  if (d.type == OSType("MDAT")) {
    d.path = original;
    return kFormatMacFID;
  }
  if (d.type == OSType("MR4D")) {
    d.path = original;
    return kFormatOrle;
  }
  // Parameter files beside the data.
  if (probe("acqus")) {
    if (global && global->has(kPrefReadProcessedData)) {
      std::string acqus = d.path;
      if (savedDocuments && probe("pdata/1/plist.vosk")) return kFormatVosk;
      d.path = acqus;
    }
    return kFormatBruker;
  }
  if (probe("procpar")) return kFormatVarian;
  if (probe("acq")) return kFormatSpinsight;
  if (probe("acqp")) return kFormatParaVision;

  // By the extension of the name.
  d.path = original;
  const std::string name = LastComponent(original);
  if (auto extension = ExtensionOf(name)) {
    if (*extension == "pdf") {
      if (InsertPictureFile(original)) return kFormatFrontDocument;
    } else if (int code = FormatByExtension(*extension); code != kFormatUnknown) {
      return code;
    }
  }
  // By content.
  std::string bytes;
  if (!folder && ReadFileBytes(original, 0, kProbeBytes, bytes)) {
    if (int code = FormatByContent(bytes, name); code != kFormatUnknown) return code;
  }
  // A molecule or a picture for the front document.
  if (InsertMoleculeFile(original) || InsertPictureFile(original)) return kFormatFrontDocument;
  return kFormatUnknown;
}

}  // namespace

int DetectFormat(Dossier& d) { return Detect(d, true); }

int DetectFormatBesideSavedDocument(Dossier& d) { return Detect(d, false); }
