// From a detected format to a finished descriptor: the importer of the code, the program's own
// saved documents and spin-system files, the finishing steps, and the failure alert.
#include <unistd.h>

#include <new>

#include "import/detect.h"
#include "import/filepaths.h"
#include "import/importers.h"
#include "import/importhooks.h"
#include "import/restorefid.h"
#include "platform/atomicfile.h"
#include "platform/services.h"

namespace {

// A saved document or spin-system file (codes 0, 7 and 8).
std::unique_ptr<FID> OpenSavedDocument(const std::string& path) {
  std::string xml;
  if (!IsFile(path)) return nullptr;
  constexpr uint64_t kLargestDocument = uint64_t(512) << 20;  // bytes
  if (!ReadWholeFile(path, xml, kLargestDocument)) return nullptr;
  std::optional<PValue> plist = PlistFromXML(xml);
  xml.clear();
  if (!plist || !plist->isDict()) return nullptr;
  const bool writable = ::access(path.c_str(), W_OK) == 0;
  std::unique_ptr<FID> fid;
  if (const PValue* spectroscopy = plist->find("spectroscopy"); spectroscopy && spectroscopy->isDict()) {
    fid = RestoreFID(spectroscopy, path);
  } else if (const PValue* spins = plist->find("spin systems"); spins && spins->isDict()) {
    // A simulation; without the spin simulation to restore it, the file cannot be opened yet.
    std::unique_ptr<FIDAttachment> theory = RestoreTheoryHook(*spins);
    if (theory) {
      float frequency = TheoryFrequencyHook(*theory);
      fid = EmptyBox(std::move(theory), path.c_str(), frequency);
    }
  } else {
    fid = EmptyBox(nullptr, path.c_str());
  }
  if (!fid) return nullptr;
  if (!writable) fid->flags |= kFIDReadOnly;
  if (fid->numberType > kXEasy16) fid->file = path;
  fid->extra = std::move(*plist);
  fid->flags |= kFIDHasParameters;
  return fid;
}

std::unique_ptr<FID> Import(int code, const Dossier& d) {
  const std::string& path = d.path;
  const std::string& file = d.file;
  switch (code) {
    case kFormatVosk:
    case kFormatSpinSystem:
    case kFormatVoskMR00: return OpenSavedDocument(path);
    case kFormatBruker: return BrukerFile(path, 1);
    case kFormatParaVision: return BrukerPVFile(path);
    case kFormatVarian: return VarianFile(path);
    case kFormatSpinsight: return SpinSightFile(path);
    case kFormatWinNMR: return BrukerFile(path, 0);
    case kFormatXEasy: return XEasyFile(path);
    case kFormatOrle: return OrleFile(file);
    case kFormatMnova: return MnovaFile(path);
    case kFormatAspect: return AspectFile(file);
    case kFormatTecmag: return TecmagFile(file);
    case kFormatJeolDelta: return JeolFile(file);
    case kFormatJeolGX: return GXFile(path);
    case kFormatJCAMP: return JCAMP_File(file);
    case kFormatGEmedical: return GEmedicalFile(file);
    case kFormatSiemens: return SiemensFile(file);
    case kFormatPhilips: return PhilipsFile(path);
    case kFormatMacNMR: return MacNMRFile(file);
    case kFormatAlice: return AliceFile(file);
    case kFormatASCII: return ASCIIFile(file);
    case kFormatPipe: return PipeFile(file);
    case kFormatMacFID: return MacFIDFile(file);
    case kFormatSimpson: return SimpsonFile(file);
    case kFormatNuts: return NutsFile(file);
    default: return nullptr;
  }
}

}  // namespace

void GuessByteOrder(FID& fid) {
  if (fid.flags & (kFIDLittleEndian | kFIDVarianBinary | kFIDByteOrderKnown)) return;
  if (fid.numberType != kInt32 && fid.numberType != kInt16) return;
  if (fid.Xindex < 0 || fid.Xindex > 3) return;
  int64_t b = int64_t(fid.frame[fid.Xindex].pts) * 4;
  if (fid.flags & (kFIDRealOnly | kFIDInterleaved)) b /= 2;
  if (fid.numberType == kInt16) b /= 2;
  const int64_t end = int64_t(fid.header) + b;
  constexpr int64_t kWindow = 80;  // twenty 32-bit words
  std::string bytes;
  if (end < kWindow || !ReadFileBytes(fid.file, static_cast<uint64_t>(end - kWindow), kWindow, bytes)) return;
  int u = 0, v = 0;
  for (int w = 0; w < 20; ++w) {
    // The word read little-endian: byte 3 is its most significant byte, byte 0 its least.
    auto most = static_cast<unsigned char>(bytes[4 * w + 3]);
    auto least = static_cast<unsigned char>(bytes[4 * w]);
    if (most == 0x00 || most == 0xFF) ++u;
    if (least == 0x00 || least == 0xFF) ++v;
  }
  if (u >= v) fid.flags |= kFIDLittleEndian;
  else fid.flags &= ~kFIDLittleEndian;
}

void FinishDescriptor(FID& fid, int code, const Dossier* dossier) {
  // 1. Axes: the highest-numbered frame with points is X, the ones before it Y and Z.
  if (fid.Xindex == 0) {
    for (int f = 0; f <= 3; ++f) {
      NMRFrame& frame = fid.frame[f];
      if (frame.pts <= 1) {
        frame.pts = 1;
        continue;
      }
      fid.Zindex = fid.Yindex;
      fid.Yindex = fid.Xindex;
      fid.Xindex = static_cast<int8_t>(f);
      if (!(frame.range >= 0.01f)) frame.range = 10;
      if (!(frame.MHz >= 1)) frame.MHz = 1;
    }
  }
  // 2. The label of the format.
  fid.label = FormatLabel(code);
  // 3. Processed data: the X dimension carries the imaginary part.
  if (fid.tIndex == 0) fid.phaseable[0] = fid.Xindex;
  // 4. Single-file formats and the program's own files; the document's name.
  if (code > kFormatXEasy) {
    fid.flags |= kFIDLooseNativeFile;
    if (fid.docName.empty()) fid.docName = dossier ? dossier->name : "plist.vosk";
  } else if (fid.docName.empty()) {
    fid.docName = "plist.vosk";
  }
  // 5. Byte order of integer data.
  GuessByteOrder(fid);
  // 6. Block size.
  if (fid.blockSize == 0) fid.blockSize = 0x100000;
}

XFileResult ReadXFile(Dossier* dossier, bool alertOnFailure, std::unique_ptr<FIDAttachment> theory) {
  XFileResult result;
  try {
    if (!dossier) {
      result.format = kFormatSpinSystem;
      float frequency = theory ? TheoryFrequencyHook(*theory) : 0.0f;
      result.fid = EmptyBox(std::move(theory), nullptr, frequency);
      FinishDescriptor(*result.fid, kFormatSpinSystem, nullptr);
      return result;
    }
    result.format = DetectFormat(*dossier);
    if (result.format == kFormatFrontDocument) return result;
    if (result.format == kFormatCrossPeaks) {
      // A damaged manager file fails like any other file.
      result.crossPeaksManager = OpenCrossPeaksManagerFile(dossier->path);
    } else {
      result.fid = Import(result.format, *dossier);
      if (result.fid && result.format != kFormatVosk) FinishDescriptor(*result.fid, result.format, dossier);
    }
  } catch (const std::bad_alloc&) {
    result.fid.reset();
  }
  if (result.isNone() && alertOnFailure) {
    if (result.format == kFormatUnknown)
      RunSimpleAlert("Failed to Read the file", "This format is unknown");
    else
      RunSimpleAlert("Failed to Read the file",
                     std::string("This ") + FormatLabel(result.format) + " file seems incoherent");
  }
  return result;
}
