// The cross peaks manager: one at a time (gCPM), gathering saved 2D experiments, the cross
// peaks found on each, and the resonances (named atoms of named groups) both axes of every
// peak are assigned to. A resonance is shared by all experiments; its shift is the mean of the
// shifts of the axis entries assigned to it.
//
// Ownership: the manager owns its experiments and resonances, an experiment owns its cross
// peaks; resonances list their entries and the name index lists resonances without owning them.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

struct NMRdocument;
struct Spectrum;
struct Resonance;

// Nucleus classes of an axis: 0 1H, 1 13C, 2 any other nucleus (in practice 15N).
inline constexpr int kNucleusClasses = 3;
// The class of an isotope mass: 1 -> 0, 13 -> 1, any other non-zero mass -> 2; -1 for mass 0.
int ClassOfMass(int mass);
// The isotope number a class is written as (1, 13, 15), and back (1 -> 0, 13 -> 1, else 2).
int IsotopeOfClass(int nucleusClass);
int ClassOfIsotope(int64_t isotope);

// One axis of a cross peak.
struct CPEntry {
  float ppm = 0;
  Resonance* resonance = nullptr;  // never null once made; unassigned: the "-"/"-" resonance
  float volume = 0;                // intensity x Hz^2, the same in both entries; 0: not fitted
  float sigma = 0;                 // fitted Gaussian width, Hz (the line falls to 1/e of its height)
  uint8_t fIndex = 0;              // spectrum dimension (1-3) the entry lies on
  uint8_t nucleusClass = 0;
  uint8_t which = 0;               // 0 or 1, its place in the pair
  uint8_t reference = 0;           // the same in both: a reference peak of the distance calibration
};

// Entry 0 is made on the spectrum's Xindex dimension, entry 1 on its Yindex dimension.
struct CrossPeak {
  CPEntry entry[2];
};
// The peak an entry belongs to.
CrossPeak& PeakOf(CPEntry& entry);

struct Resonance {
  char group[16] = {};  // Mac OS Roman, at most 15 bytes
  char atom[15] = {};   // Mac OS Roman, at most 14 bytes
  uint8_t numHs = 1;    // equivalent protons, 1-9
  float ppm = 0;        // mean shift of its entries
  float sdev = 0;       // their standard deviation, ppm
  std::vector<CPEntry*> entries;
  int32_t index = 0;    // its place in its class list at the last save ("res. index")
};

using CrossPeakList = std::vector<std::unique_ptr<CrossPeak>>;

struct ManagedExperiment {
  std::string tag;   // the user's name for it; a column title of the tables
  std::string path;  // the saved document's path, as DocumentPath gives it (bytes)
  // [0] the number of dimensions whose isotope is known, [1]..[3] the classes of dimensions 1-3.
  uint8_t dimensions[4] = {0, 0, 0, 0};
  CrossPeakList crossPeaks;
  NMRdocument* document = nullptr;  // the open document showing it (not owned)
  std::vector<float> model;         // simulated spectrum of all fitted peaks
  int32_t modelSize = 0;            // points in model; 0: stale
};

// The fitting options, by index.
enum FittingOption {
  kFitXTolerance = 0,  // horizontal position tolerance, thousandths of a ppm
  kFitXMinWidth,       // horizontal half width at half height, Hz
  kFitXMaxWidth,
  kFitYTolerance,
  kFitYMinWidth,
  kFitYMaxWidth,
  kFitIterations,      // maximum number of simplex evaluations
  kFitConvergence,     // reciprocal of the simplex tolerance
  kFitUseIntegrals,    // useic: 0 no; 1 the integral box, points above 0; else points above the threshold
  kFittingOptions
};
inline constexpr int32_t kDefaultFittingOptions[kFittingOptions] = {10, 2, 150, 10, 2, 150, 2000, 1000, 0};

using ResonanceNames = std::map<std::string, std::map<std::string, Resonance*>>;  // group -> atom -> resonance

struct CrossPeaksManager {
  std::vector<std::unique_ptr<ManagedExperiment>> experiments;
  std::vector<std::unique_ptr<Resonance>> resonances[kNucleusClasses];  // by class
  ResonanceNames names[kNucleusClasses];
  int32_t options[kFittingOptions] = {};
  std::string path;  // the manager file (bytes); empty until saved or read
  // The window seam: whether the manager window was made, and its edited mark (the dirty state).
  bool window = false;
  bool edited = false;
  uint8_t showAss = 1, showRes = 1, showSect = 1;  // assignment labels, resonance names, traces
  uint8_t moved = 0;                               // a peak was dragged since the last mouse-down
  uint8_t needsSort[kNucleusClasses] = {0, 0, 0};  // the class list must be re-sorted by shift
  int32_t selected = -1;                           // peak caught at the last mouse-down; -999: revert
  float mouseDown[2] = {0, 0};                     // ppm, horizontal and vertical
  // [0] reference distance (Angstrom) of the calibration pair, 0: none; [1]-[4] class bounds.
  float distances[5] = {0, 0, 0, 0, 0};
};

// The one manager, or none.
extern std::unique_ptr<CrossPeaksManager> gCPM;

// The selected index that asks DisposeCPM to read the saved file again.
inline constexpr int32_t kRevertRequest = -999;

// The manager window, filled by the window's code; without it the window is only the manager's
// flag and edited mark.
struct CPMWindowHooks {
  std::function<void(CrossPeaksManager&)> create;
  std::function<void(CrossPeaksManager&, bool edited)> setEdited;
};
CPMWindowHooks SetCPMWindowHooks(CPMWindowHooks hooks);
void CreateCPMWindow(CrossPeaksManager& manager);

// Creates the manager, empty without a path, else read from the file; 1 when one was made.
// A second manager from a file is refused with an alert; a file that cannot be read or is no
// manager file gives 0 without a message, and nothing changes.
int NewCrossPeaksManager(const std::optional<std::string>& path);
// Writes the manager to its path through a temporary file. 0 on success, which clears the dirty
// mark; otherwise an alert, the old file and the dirty mark stay, and the status is returned:
// -1 no path, -2 a name, tag or path the file cannot hold, -3 the file could not be written.
int SaveTheManager();
// Frees the manager, writes the display preferences and, on a revert request, reads the saved
// file again.
void DisposeCPM();
void SetCPMDirty(bool dirty);

// Attaches the experiment's open document (experiment.document): the classes of its dimensions
// and the managed flag.
void FillManagedDoc(ManagedExperiment& experiment);
// Frees an experiment the caller has taken out of the list; with dispose its peaks leave their
// resonances and its document is redrawn.
void ForgetManagedDoc(std::unique_ptr<ManagedExperiment> experiment, bool dispose);
// A managed document is going: the experiment that shows it forgets it. The document core
// calls it through UnManageDoc (document/documenthooks.h) once the hooks are installed.
void ReleaseManagedDoc(NMRdocument& doc);
// The experiment whose document is doc (searched from the last), or none.
ManagedExperiment* ManagerOf(const NMRdocument& doc);
// The experiment of the most recent open document with the managed flag, or none.
ManagedExperiment* FrontManagedDoc();

// Names of a new assignment (UTF-8 text): group and atom of the horizontal axis, then of the
// vertical axis; a missing or blank name is "-".
struct AssignmentNames {
  std::optional<std::string> hGroup, hAtom, vGroup, vAtom;
  bool reference = false;
};
// A cross peak at ppm[0] (horizontal) and ppm[1] (vertical) on the experiment's document, its
// entries on the spectrum's Xindex and Yindex dimensions. Returns the experiment, or none when
// it shows no document.
ManagedExperiment* AddNewAssignment(ManagedExperiment& experiment, const AssignmentNames* names, const float ppm[2]);
// Takes both entries out of their resonances and frees the peak (already out of its list).
void DisposeAssignment(std::unique_ptr<CrossPeak> peak);
// The resonance of group and atom (Mac OS Roman bytes, cut to 15 and 14) in a class, made when
// absent.
Resonance& FindOrMakeResonance(CrossPeaksManager& manager, int nucleusClass, const std::string& group,
                               const std::string& atom);
void AverageResonance(Resonance& resonance);
// Sorts a class list by ascending shift when its needsSort flag is set, then clears the flag
// (the first form on gCPM).
void SortFrequencies(int nucleusClass);
void SortFrequencies(CrossPeaksManager& manager, int nucleusClass);
// The text without white space at either end.
std::string TrimWhiteSpace(const std::string& text);
// The duplicate-removal command (on the front managed experiment, after a question).
void RemoveDuplicates();

// How a peak lies on the plot of a spectrum: 0 direct (entry 0 on Xindex, entry 1 on Yindex),
// 1 swapped, -1 neither.
int PlotOrientation(const CrossPeak& peak, const Spectrum& spectrum);

// Installs the hooks of the lower layers: the opener of manager files and the release of a
// managed document.
void InstallCrossPeaksHooks();
