// The raw-data descriptor every importer returns: where and how the stored points are, the
// frames of each dimension, acquisition facts, and extras the new document takes over once.
// Also the Dossier that names a file to open and the two small records of acquisition facts.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "core/ftoptions.h"
#include "core/integralregion.h"
#include "core/planstep.h"
#include "core/spectrum.h"
#include "platform/plist.h"

// Sample formats (FID::numberType).
enum NumberType : uint8_t {
  kInt32 = 0,
  kInt16 = 1,
  kFloat32 = 2,
  kInt24 = 3,
  kFloat64 = 4,
  kJCAMPText = 5,
  kASCIIText = 6,
  kXEasy16 = 7,
  kInMemory = 8,  // the points are in FID::extra
  kBlank = 9,     // a generated ramp, no file
  kSimulation = 10,
};

// FID::flags bits.
enum FIDFlag : uint32_t {
  kFIDLittleEndian = 0x1,
  kFIDLooseNativeFile = 0x2,
  kFIDOldExtrasWaiting = 0x4,
  kFIDMagnitude = 0x8,
  kFIDRealOnly = 0x10,
  kFIDInterleaved = 0x20,
  kFIDVarianBinary = 0x40,
  kFIDReadOnly = 0x80,
  kFIDHasTitle = 0x100,
  kFIDOldFormatExtras = 0x200,
  kFIDBlockMatrix = 0x400,
  kFIDNoFile = 0x800,
  kFIDMeasureTimeShift = 0x1000,
  kFIDHasParameters = 0x2000,
  kFIDComplexConjugate = 0x4000,
  kFIDVaxFloats = 0x8000,
  kFIDPipeComplex = 0x10000,
  kFIDRanceKay = 0x20000,
  kFIDDOSY = 0x40000,
  kFIDJeolPhaseSensitive2D = 0x80000,
  // The importer read the byte order from the data set's own parameters: detection does not
  // guess it. Not saved (a saved document states the byte order itself).
  kFIDByteOrderKnown = 0x100000,
};

// Something an importer hands to a later layer without this layer knowing its type (old-format
// notes, the spin-simulation state). The owner of the descriptor destroys it.
struct FIDAttachment {
  virtual ~FIDAttachment() = default;
};

struct AcquisitionDetails {
  char solvent[16] = {};
  char pulseProgram[32] = {};
  float temperature = 0;  // kelvin
};

struct ExperimentSummary {
  char date[32] = {};
  int32_t scans = 0;
  float delay = 0;  // relaxation delay, seconds
};

// The extras of FID::extra, told apart by the flags: the vendor title (0x100), an old-format
// baseline step (0x200), the saved document's property list (0x2000), or the points themselves
// (sample format 8).
using FIDExtra = std::variant<std::monostate, std::string, PlanStep, PValue, std::vector<float>>;

struct FID {
  std::string file;     // the file holding the points (a simulation or blank set: the document)
  std::string docName;  // the saved document's file name; empty: none
  std::string label;    // format label ("Bruker", "Varian", ...)
  NMRFrame frame[4];    // [0] hypercomplex slot; [1]..[3] dimensions by number
  int8_t FTpref[4] = {0, 0, 0, 0};     // acquisition-mode code per dimension 1..3
  int8_t phaseable[4] = {0, 0, 0, 0};  // dimensions carrying imaginary parts; becomes HyperShuffle
  uint8_t numberType = 0;
  int8_t tIndex = 0;  // highest dimension still in the time domain; 0 for processed data
  int8_t Xindex = 0, Yindex = 0, Zindex = 0;
  uint32_t version = 0;
  uint32_t flags = 0;
  uint32_t header = 0;       // bytes to skip at the start of the data file
  uint32_t blockHeader = 0;  // bytes to skip after each full block
  uint32_t blockSize = 0;    // bytes per block on disk (0: 0x100000); JCAMP-DX: its option bits
  FIDExtra extra;
  std::vector<IntegralRegion> oldIntegrals;  // old-format file (flag 0x200)
  std::unique_ptr<FIDAttachment> oldNotes;   // old-format notes, or the simulation state (format 10)
  std::unique_ptr<AcquisitionDetails> details;
  // Processed Bruker data: the sub-matrix edge (points) of each dimension, 0 for plain rows; and
  // the vendor's intensity scale, the points being multiplied by 2^intensityExponent (NC_proc).
  int32_t subMatrix[4] = {0, 0, 0, 0};
  int32_t intensityExponent = 0;
};

// Names a file or folder to open.
struct Dossier {
  std::string file;    // the file or folder chosen
  std::string parent;  // its parent folder (detection may put a sibling file found here)
  std::string path;    // its POSIX path; detection rewrites the last component while probing
  uint32_t type = 0;   // Finder file type, 0 when there is none
  std::string name;    // the name of the saved document that belongs to this file
};

int FidDimensionality(const FID& fid);
void GuessFToptions(const FID& fid, FTOptions& options, int d);

// Hand-over getters: each gives its value once (clearing the field), or nothing when its flag
// is not set.
std::optional<std::string> NMRtitle(FID& fid);
std::optional<PlanStep> GetOldBaseline(FID& fid);
std::optional<std::vector<IntegralRegion>> GetOldIntegrals(FID& fid);
std::unique_ptr<FIDAttachment> GetOldComments(FID& fid);
std::optional<PValue> GetAllParameters(FID& fid);

std::string CreateTitle(const FID& fid, int depth);
bool SameFile(const FID& fid, const Dossier& dossier);
int FillDossier(Dossier& dossier);
std::unique_ptr<FID> EmptyBox(std::unique_ptr<FIDAttachment> theory, const char* name, float virtualFrequency = 0);

// Finder file type and creator of a file: from an AppleDouble "._name" sidecar or the
// "user.com.apple.FinderInfo" extended attribute; false when neither is there.
bool ReadFinderInfo(const std::string& path, uint32_t& type, uint32_t& creator);
// Four characters as an OSType ('MR00').
constexpr uint32_t OSType(const char (&c)[5]) {
  return (uint32_t(uint8_t(c[0])) << 24) | (uint32_t(uint8_t(c[1])) << 16) | (uint32_t(uint8_t(c[2])) << 8) |
         uint32_t(uint8_t(c[3]));
}
