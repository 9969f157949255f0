// Format detection: from a chosen file or folder to its raw-data descriptor. The file is
// classified by its Finder type, the files beside it, its extension and its first 48 bytes; the
// importer of that format is called and its descriptor finished (axes, sanity limits, label,
// document name, byte order, block size). Saved documents, spin-system files, cross peaks
// manager files and pictures or molecules for the front document are opened here too.
#pragma once

#include <memory>
#include <string>

#include "import/fid.h"

// Format codes.
enum FormatCode : int {
  kFormatVosk = 0,            // saved document
  kFormatBruker = 1,
  kFormatParaVision = 2,
  kFormatVarian = 3,
  kFormatSpinsight = 4,
  kFormatWinNMR = 5,
  kFormatXEasy = 6,
  kFormatSpinSystem = 7,      // spin-system file, or a descriptor without a file
  kFormatVoskMR00 = 8,        // saved document of Finder type "MR00"
  kFormatOrle = 9,
  kFormatMnova = 10,
  kFormatAspect = 11,
  kFormatTecmag = 12,
  kFormatJeolDelta = 13,
  kFormatJeolGX = 14,
  kFormatJCAMP = 15,
  kFormatGEmedical = 16,
  kFormatSiemens = 17,
  kFormatPhilips = 18,
  kFormatMacNMR = 19,
  kFormatAlice = 20,
  kFormatASCII = 21,
  kFormatPipe = 22,
  kFormatMacFID = 23,
  kFormatSimpson = 24,
  kFormatNuts = 25,
  kFormatCrossPeaks = 26,     // cross peaks manager file
  kFormatUnknown = 27,
  kFormatFrontDocument = 28,  // picture or molecule inserted into the front document
};

// The label of a format ("Bruker", "Varian", ...); "Vosk" for the program's own files and for
// codes without a label.
const char* FormatLabel(int code);

// What ReadXFile gives: a descriptor, the value 1 (a cross peaks manager file was opened: the
// caller uses the manager instead of a document), or none. `format` is the code detection
// decided on, whatever the outcome.
struct XFileResult {
  std::unique_ptr<FID> fid;
  bool crossPeaksManager = false;
  int format = kFormatUnknown;

  bool isNone() const { return !fid && !crossPeaksManager; }
};

// The single entry from a file or folder to a descriptor. A null dossier makes a descriptor
// without a file: a simulation when theory is given, else a blank data set. The dossier's path
// and parent are changed while siblings are probed; use the dossier for this call only. With
// alertOnFailure a none result is reported to the user.
XFileResult ReadXFile(Dossier* dossier, bool alertOnFailure, std::unique_ptr<FIDAttachment> theory = nullptr);

// The classification alone (no importer is called, but a picture or molecule file is already
// inserted into the front document when the code is 28). Leaves in dossier.path the path the
// importer of the code is to be given.
int DetectFormat(Dossier& dossier);
// The same, passing over a saved document that lies beside the data (used when that document
// cannot be read: the data open as new).
int DetectFormatBesideSavedDocument(Dossier& dossier);

// Finishing of an importer's descriptor (every code but 0): axis assignment, sanity limits,
// label, loose-file flag and document name, byte-order guess and block size.
void FinishDescriptor(FID& fid, int code, const Dossier* dossier);

// The byte-order guess for 32-bit and 16-bit integer data whose order is not known: sets or
// clears flag 0x1 from 80 bytes of the first row; a read failure leaves the flag unchanged.
void GuessByteOrder(FID& fid);
