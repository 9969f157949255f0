// The spectrum record: the points of one spectrum in any state of processing (time domain,
// mixed, frequency domain), up to three spectral dimensions plus hypercomplex blocks, with one
// NMRFrame per dimension tying point indexes to chemical shifts.
//
// Storage order: dimension Xindex fastest, then Yindex, then Zindex, hypercomplex blocks
// outermost: point (x, y, z) of block b is at ((b * Nz + z) * Ny + y) * Nx + x. Rdata and Idata
// share the layout. Data index 0 of a dimension is its highest ppm.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "platform/color.h"
#include "platform/plist.h"

struct LayoutAxis;

// One dimension of a spectrum or of a raw-data descriptor.
struct NMRFrame {
  int32_t pts = 0;        // stored points along the dimension (hypercomplex slot: number of blocks)
  float range = 0;        // spectral width, ppm
  float start = 0;        // lowest ppm of the axis (the right-hand edge)
  float MHz = 0;          // spectrometer frequency of the nucleus; width in Hz = range * MHz
  float ph[2] = {0, 0};   // zero- and first-order phase, radians
  float timeshift = 0;    // time shift of the data, points
  uint8_t mass = 0;       // isotope mass number
  uint8_t atom = 0;       // element letter; '.' marks an index axis (arrayed experiments, series)
  uint8_t lower = 0;      // second, lower-case letter of the element symbol, or 0
};

// Spectrum flag bits.
enum SpectrumFlag : uint8_t {
  kSpecReal = 0x01,        // no imaginary part
  kSpecMagnitude = 0x02,   // Rdata holds magnitudes and Idata phases
  kSpecHypercomplex = 0x04,
  kSpecBufferStale = 0x08, // the 1D display buffer must be refilled
  kSpecConjugate = 0x10,   // phase rotations and the transform use the opposite sign
  kSpecComputed = 0x20,    // covariance or binned: not written back to the raw data's frames
  kSpecSimulated = 0x40,   // buffer belongs to the spin simulation, face holds its state
  kSpecDOSY = 0x80,        // diffusion map; the diffusion axis is an index axis
};

struct Spectrum {
  int8_t HyperShuffle[4] = {0, 0, 0, 0};  // [0] last transformed dimension; [1], [2] hypercomplex halves
  int8_t Xindex = 0, Yindex = 0, Zindex = 0;
  uint8_t flags = 0;
  int8_t level = 0;      // highest dimension still in the time domain; 0 when all are transformed
  uint8_t corrNo = 0;    // order of the baseline polynomial poly
  std::vector<float> Rdata;   // real part, TotalSize values (empty: none)
  std::vector<float> Idata;   // imaginary part, same size, or empty for real data
  std::vector<float> buffer;  // 1D display buffer: frame[Xindex].pts values; empty for 2D and 3D
  std::unique_ptr<Spectrum> father;  // the spectrum this one was derived from (owned)
  void* face = nullptr;              // parent: the page current when a child was made;
                                     // simulated spectrum: the spin-simulation state (not owned)
  std::optional<std::vector<uint8_t>> extract;  // parent: the extraction recipe of its child
  double* poly = nullptr;  // baseline coefficients of the plan's Polynomial step (not owned)
  Color color[2];          // the two drawing colours
  NMRFrame frame[4];       // [0] hypercomplex slot (pts = blocks); [1]..[3] dimensions by number
  int32_t offset = 0;      // first point of the displayed plane of a 3D spectrum

  bool hasImaginary() const { return !Idata.empty(); }
};

// Size arithmetic.
int64_t TotalSize(const Spectrum& s);
int64_t FastiSize(const Spectrum& s, int d);
int64_t SlowiSize(const Spectrum& s, int d);
void GetPermutation(const Spectrum& s, int8_t out[3]);
int64_t OffsetAt(const Spectrum& s, double ppm);
double MoveZ(Spectrum& s, int n);

// Conversions between ppm and index (double precision from the frame's floats).
double PpmToIndex(const NMRFrame& f, double ppm);
double index2ppm(const NMRFrame& f, double i);
double IndexToPpm(const NMRFrame& f, int64_t i);
int32_t ValidIndex(const NMRFrame& f, double ppm);

// Reads the eight frame keys of a saved document; false (frame untouched) when one is missing
// or has the wrong type.
bool FrameFromProperty(NMRFrame& frame, const PValue& dictionary);

// The visible ppm window of a layout axis against a frame.
double SetFullScale(LayoutAxis& axis, const NMRFrame& frame);
int AlreadyFullScale(const LayoutAxis& axis, const NMRFrame& frame);
void FitLimitsToNMRScale(LayoutAxis& axis, const NMRFrame& frame);
void ScalePanOrShrink(LayoutAxis& axis, int a, int b, const NMRFrame& frame);

// Lifecycle.
int InitializeSpectrum(Spectrum& s);
std::unique_ptr<Spectrum> DisposeSpectrum(std::unique_ptr<Spectrum> s);
// A derived spectrum (row, column, plane, projection). On success the child owns the parent
// (child->father); on failure the parent stays with the caller and none is returned.
std::unique_ptr<Spectrum> SonOf(std::unique_ptr<Spectrum>& parent, const std::vector<uint8_t>* recipe,
                                void* page, bool skyline);
void* GetFace(Spectrum& s);
std::unique_ptr<Spectrum> ColumnSpectrum(const Spectrum& s, double ppm);
void DeHyperize(Spectrum& s);
void DeComplexate(Spectrum& s);

// An extraction recipe: n indexes along the collapsed dimension d, as native 32-bit integers.
std::vector<uint8_t> MakeRecipe(const std::vector<int32_t>& indexes, int d);

// The swap of hypercomplex halves lives with phase correction; SonOf calls it.
void SwapIRwithRI(Spectrum& s, int d);
