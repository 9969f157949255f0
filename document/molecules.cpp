/*
 * Brings picture and molecule files into the front document as notes, and runs structures through
 * Open Babel. Both readers reduce their file to bytes of one pasteboard flavour, and
 * InsertIntoFrontDocument pastes them, so a reader returns 0 before the document is touched.
 * Conversions work on files in a scratch folder, and their results are read back before that
 * folder object goes out of scope. The hooks installed at the end connect these functions to file
 * opening and note commands.
 */
#include "document/molecules.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <optional>
#include <system_error>

#include "document/clipboard.h"
#include "document/nmrdocument.h"
#include "document/notehooks.h"
#include "document/openbabel.h"
#include "import/importhooks.h"
#include "platform/atomicfile.h"
#include "platform/imagepdf.h"
#include "platform/scratchfolder.h"
#include "platform/services.h"

namespace {

constexpr uint64_t kFileBytesLimit = uint64_t(512) << 20;

// The extension of the file name (after its last dot), none when it has none.
std::optional<std::string> Extension(const std::string& path) {
  // The folder part is cut off first, so that a dot in it is not taken for an extension:
  // "/data.v2/scan" has none, and neither has "scan.".
  const size_t slash = path.find_last_of('/');
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  const size_t dot = name.find_last_of('.');
  if (dot == std::string::npos || dot + 1 >= name.size()) return std::nullopt;
  return name.substr(dot + 1);
}

std::string Lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

// Returns an empty string on failure, which ReadMolFile tests for. The normalising works on the
// text alone and does not resolve symbolic links.
std::string AbsolutePath(const std::string& path) {
  std::error_code ec;
  std::filesystem::path p = std::filesystem::absolute(path, ec);
  return ec ? std::string() : p.lexically_normal().string();
}

// Null is no error here: it sends ReadImageFile to the platform's decoder and a PDF.
const char* PictureFlavour(const std::string& extension) {
  const std::string e = Lower(extension);
  if (e == "pdf") return kPDFFlavour;
  if (e == "jpg" || e == "jpeg") return kJPEGFlavour;
  if (e == "png") return kPNGFlavour;
  if (e == "tif" || e == "tiff") return kTIFFFlavour;
  return nullptr;
}

// Puts the bytes on a private pasteboard, pastes them into the front document and redraws it.
int InsertIntoFrontDocument(const char* flavour, const std::string& bytes) {
  // FrontDocument fills this pointer only when it returns a document, so the test of doc must come
  // before the first use of the pasteboard.
  std::unique_ptr<MemoryPasteboard> pasteboard;
  NMRdocument* doc = FrontDocument(pasteboard);
  if (!doc) return 1;
  pasteboard->put(1, flavour, Bytes(bytes.begin(), bytes.end()), false);
  IsPasteboardGood(*pasteboard, 0, nullptr, doc);
  Refresh(*doc, 1);
  return 1;
}

}  // namespace

NMRdocument* FrontDocument(std::unique_ptr<MemoryPasteboard>& pasteboard) {
  if (!gFrontDocument) {
    RunSimpleAlert("Open an NMR spectrum first",
                   "you have chosen a kind of file that Vosk can only show within another document");
    return nullptr;
  }
  pasteboard = std::make_unique<MemoryPasteboard>();
  pasteboard->clear();
  return gFrontDocument;
}

int ReadImageFile(const std::string& path) {
  const std::optional<std::string> extension = Extension(path);
  if (!extension) return 0;
  std::string bytes;
  const char* flavour = PictureFlavour(*extension);
  if (flavour) {
    if (!ReadWholeFile(path, bytes, kFileBytesLimit)) return 0;
    // A file named as a picture that is none is not taken.
    const Bytes data(bytes.begin(), bytes.end());
    // JPEG, PNG and TIFF data all go through the kNotePNG check; PDF alone has its own.
    if (!IsPictureData(flavour == std::string(kPDFFlavour) ? kNotePdf : kNotePNG, data)) return 0;
  } else {
    const std::vector<uint8_t> pdf = ImageFileAsPDF(path);
    if (pdf.empty()) return 0;
    bytes.assign(pdf.begin(), pdf.end());
    flavour = kPDFFlavour;
  }
  return InsertIntoFrontDocument(flavour, bytes);
}

int ReadMolFile(const std::string& path) {
  const std::optional<std::string> extension = Extension(path);
  if (!extension) return 0;
  // Only these two spellings count as a molfile; "Mol" takes the conversion path.
  const bool molfile = *extension == "mol" || *extension == "MOL";
  const std::string absolute = AbsolutePath(path);
  if (absolute.empty()) return 0;
  // Without a document this call stores nothing and just tells whether Open Babel can report on
  // the file. Other formats stop here when it cannot, but a molfile goes on, so it can be pasted
  // without Open Babel installed.
  if (!FillChemicals(nullptr, &absolute, nullptr) && !molfile) return 0;

  std::optional<std::string> bytes;
  if (molfile) {
    bytes = ReadMolfileBytes(absolute);
  } else {
    ScratchFolder scratch;
    if (scratch.ok() && BabelConvert(absolute, scratch.file("molecule.mol"))) bytes = ReadMolfileBytes(scratch.file("molecule.mol"));
  }
  if (!bytes) return 0;
  return InsertIntoFrontDocument(kMolFlavour, *bytes);
}

// When both are given, data wins over path. Bytes must first become a file, because the property
// program is given a file name.
bool FillChemicals(NMRdocument* doc, const std::string* path, const std::string* data) {
  if (!HasOpenBabel()) return false;
  ScratchFolder scratch;
  std::string file;
  if (data) {
    file = scratch.file("molecule.mol");
    if (!scratch.ok() || !WriteFileAtomically(file, *data)) return false;
  } else if (path) {
    file = AbsolutePath(*path);
  } else {
    return false;
  }
  std::optional<ChemicalNames> names = BabelProperties(file);
  if (!names) return false;
  if (doc) {
    // Each property is replaced only if it was reported; the other keeps its former value.
    if (names->formula) doc->formula = *names->formula;
    if (names->smiles) doc->smiles = *names->smiles;
  }
  return true;
}

bool Babelize(Note& note, const std::string& option) {
  if (note.type != kNoteMolecule || !note.content || (option != "h" && option != "d")) return false;
  if (!HasOpenBabel()) return false;
  ScratchFolder scratch;
  if (!scratch.ok()) return false;
  // The result goes to a new file: the note keeps its molfile until a readable one replaces it.
  const std::string in = scratch.file("structure.mol"), out = scratch.file("converted.mol");
  // A view into the note's own bytes, not a copy, so it must not be used after note.content is
  // replaced below.
  const std::string_view content(reinterpret_cast<const char*>(note.bytes()), note.size());
  if (!WriteFileAtomically(in, content) || !BabelConvert(in, out, option[0])) return false;
  std::optional<std::string> bytes = ReadMolfileBytes(out);
  if (!bytes) return false;
  // A new buffer takes the place of the old one instead of editing it, so other holders of the
  // former content still see it unchanged.
  note.content = std::make_shared<const NoteBytes>(bytes->begin(), bytes->end());
  return true;
}

void InstallPictureAndMoleculeHooks() {
  SetPictureInserter([](const std::string& path) { return ReadImageFile(path) != 0; });
  SetMoleculeInserter([](const std::string& path) { return ReadMolFile(path) != 0; });
  // Note commands 91 and 92.
  NoteHooks hooks = TheNoteHooks();
  // Set on a copy of the current hooks, which keeps the other note hooks in place. The result is
  // dropped: a failed conversion leaves the note as it was.
  hooks.babelize = [](Note& note, char option) { Babelize(note, std::string(1, option)); };
  InstallNoteHooks(std::move(hooks));
}
