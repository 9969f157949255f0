// The spin-simulation state of a simulated spectrum: the skeleton that says how many spin
// systems there are and how each is built, the table of parameters (frequency, shifts,
// couplings, widths, populations, exchange rates and settings of the calculation), and the
// quantum-mechanical spaces built from them.
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/spectrum.h"
#include "import/fid.h"
#include "platform/plist.h"
#include "simulation/hilbertspace.h"

struct NMRdocument;
struct LiouvilleSpace;

// Parameter types: index of AllowedMin/AllowedMax and of the meaning letters.
enum QParameterType : int8_t {
  kQFrequency = 0,   // "MHz ", spectrometer frequency
  kQStep = 1,        // "step", Hz per arrow step
  kQSpan = 2,        // "span", plot margin in widths
  kQCut = 3,         // "cut%", intensity cut-off, percent
  kQPull = 4,        // "pull", smoothing of the line-shape fit
  kQLorentz = 5,     // "%Lor", Lorentzian share, percent
  kQDefaultWidth = 6,  // "defW", Hz
  kQPopulation = 7,
  kQWidth = 8,       // Hz
  kQShift = 9,       // ppm
  kQCoupling = 10,   // J, Hz
  kQDipolar = 11,    // D, Hz
  kQXCoupling = 12,  // J to the X nuclei, Hz
  kQRate = 13,       // exchange rate, s^-1
  kQEnd = 14,
};

// Flags of QParameter.
enum : uint8_t {
  kQCheck = 0x01,
  kQSelectable = 0x02,
  kQAdjustable = 0x04,
  kQAffecting = 0x08,
  kQEquivalentK = 0x10,  // the value bytes hold another rate's label (and a user-constant symbol)
  kQNewRecord = 0x0E,
};

// Flags of Theoric.
enum : uint8_t {
  kTheoGlobalWidth = 0x1,  // every nucleus has the width "defW"
  kTheoKeepAxis = 0x2,
  kTheoFitting = 0x4,
  kTheoFromClipboard = 0x8,  // the definition sheet is skipped once
};

// The packed reference of Add_Q_parameter and AddAlias: byte 0 subject, byte 1 partner, byte 2
// system ID; this bit names a single system (the system ID written is 0, the label shows a blank).
inline constexpr uint32_t kSingleSystemBit = 1u << 23;
inline constexpr uint32_t PackReference(int subject, int partner, int system) {
  return uint32_t(subject & 0xFF) | uint32_t(partner & 0xFF) << 8 | uint32_t(system & 0xFF) << 16;
}

inline constexpr int kMaxSystems = 30;
inline constexpr int kMaxSkeletonLength = 511;
// Nuclei of the largest system the engine builds: 4096 product states, three matrices of 4096^2
// doubles and the transition mask (about 420 MB) per space.
inline constexpr int kMaxNucleiPerSystem = 12;
// All the spaces of a simulation together may not ask for more.
inline constexpr uint64_t kSpaceMemoryBudget = uint64_t(1) << 30;  // bytes

struct NucleusRef {
  uint8_t subject = 0;   // nucleus within the system (0-based); 0 for a population or a rate
  uint8_t partner = 0;   // second nucleus of a coupling; second system of a rate
  uint8_t systemID = 0;  // 0-based; first system of a rate
  uint8_t cellMark = 0;  // 1 on the first reference made for a cell of the definition table
  bool operator==(const NucleusRef&) const = default;
};

struct QParameter {
  float value = 0;
  char label[5] = {0, 0, 0, 0, 0};
  int8_t type = kQEnd;
  uint8_t flags = 0;
  std::vector<NucleusRef> references;  // empty for the general parameters

  std::string labelText() const { return std::string(label, strnlen(label, 4)); }
};

// The label held in the value bytes of a rate with kQEquivalentK (up to four characters).
std::string EquivalentLabel(const QParameter& p);
void SetEquivalentLabel(QParameter& p, const std::string& label);

// The parameter table: records in order, ended by a record of type kQEnd.
using QTable = std::vector<QParameter>;

// An opaque owner for the parameter drawer of a simulation (made by the drawer's window code).
struct TheoricDrawer {
  virtual ~TheoricDrawer() = default;
};

struct Theoric : FIDAttachment {
  char skeleton[512] = {};
  int16_t firstSpace[31] = {};  // [i] first space of system i, [systems] and [30] the total
  int8_t numberOfSystems = 0;
  uint8_t flags = 0;
  int16_t numberOfParameters = 0;  // records before the end marker
  QTable parameters;
  std::vector<HilbertSpace> spaces;  // system after system
  std::unique_ptr<LiouvilleSpace> exchange;  // none without exchange rates
  // Per system: (nuclei + 1) floats, [0] = nuclei, [1 + n] = width of nucleus n (Hz); empty
  // with the global-width flag or with exchange.
  std::vector<std::vector<float>> widths;
  float populations[kMaxSystems] = {};
  std::vector<float> plotBuffer;
  std::optional<PValue> userConstants;  // a dictionary symbol -> number
  NMRdocument* document = nullptr;
  Spectrum* spectrum = nullptr;
  std::unique_ptr<TheoricDrawer> drawer;
  NMRFrame ownFrame;  // the frame of the points while no spectrum is attached (headless use)

  Theoric();
  ~Theoric() override;
};

// Limits of each type (16 entries; 14 and 15 are not limits).
extern const float AllowedMin[16];
extern const float AllowedMax[16];
// The stored meaning letter of each type, and the type of a letter (kQEnd for any other).
char MeaningLetter(int type);
int TypeOfMeaning(char letter);
float ClampToAllowed(int type, float value);

// One system of a skeleton.
struct SkeletonSystem {
  char kind = 'G';             // 'G', 'A' or 'S'
  std::vector<int> rows;       // nuclei per row (1..9); for 'S' one half
  int nuclei = 0;              // sum of the rows, doubled for 'S'
  int xNuclei = 0;             // nX
  int twiceXSpin = 0;          // 2sX
  int length = 0;              // characters of its description (kind to the X spin)
};
// Parses and checks a skeleton; none when it is malformed: empty, longer than 511 characters,
// a number of systems outside 1..30, a kind other than G, A and S, a row digit outside 1..9, a
// missing 'X' or X digits, or characters left after the last system.
std::optional<std::vector<SkeletonSystem>> ParseSkeleton(const char* skeleton);

// The seven general records written from `at`; returns the index of record 7.
size_t GeneralParameters(QTable& table, size_t at);
// Appends one record to the table (before nothing: the caller ends the table).
void Add_Q_parameter(QParameter& record, int type, uint32_t labelReference, uint32_t firstReference, int count,
                     int partners, float value);
void AddAlias(QTable& table, const char label[4], uint32_t firstReference, int count, int partners);
void MakeLabelFor(QParameter& record, uint32_t labelReference);
void DisposeParameters(QTable& table);
// The table up to its end marker (the marker included), for scans.
size_t EndOfTable(const QTable& table);

std::unique_ptr<Theoric> DummyTheoric();
// Rebuilds the theoric from a table (none: keep its own) and a skeleton (none: keep its own).
Theoric& RenewTheoric(Theoric& t, QTable* table, const char* skeleton);
bool CreateSpaces(Theoric& t, bool exchange);
void EmptyTheoric(Theoric& t, bool withTable);
void DisposeTheoric(std::unique_ptr<Theoric> t);

std::unique_ptr<Theoric> RestoreTheory(const PValue& stored);
PValue StoreTheory(const Theoric& t);
// The stored parameter array to a table with its end marker; none when it is not usable.
std::optional<QTable> RestoreQParameters(const PValue& stored);

void GoForChange(Theoric& t);
float VirtualFrequency(const Theoric& t);
int TheoricHasSelection(const Theoric& t);
void UncheckTheoric(Theoric& t);
bool CanExchange(const Theoric& t, bool& isOn);
bool CanBeDynamic(const Theoric& t);
void DynamicOnOff(Theoric& t);

// The character that names system `system` in labels: ' ' for a single system, else '1'..'9',
// then 'a' onward.
char SystemCharacter(int system, bool single);
// The system a label character names (-1: none).
int SystemOfCharacter(char c);
