// Assignments: cross peaks made and freed, resonances found or made, averaged and sorted, and
// the removal of duplicate peaks.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "crosspeaks/crosspeaks.h"
#include "document/nmrdocument.h"
#include "platform/macroman.h"
#include "platform/services.h"

namespace {

// The buffer is zeroed in full and at most capacity - 1 bytes are copied, so the result is always
// terminated. The name also ends at its first NUL; when there is none, find gives npos, the
// largest size_t, which min discards.
void CopyName(const std::string& name, char* out, size_t capacity) {
  std::memset(out, 0, capacity);
  const size_t n = std::min({name.size(), name.find('\0'), capacity - 1});
  std::memcpy(out, name.data(), n);
}

// A name for a new assignment: trimmed, Mac OS Roman, "-" when missing or blank.
std::string AssignedName(const std::optional<std::string>& text) {
  if (!text) return "-";
  std::string trimmed = TrimWhiteSpace(*text);
  return trimmed.empty() ? "-" : Utf8ToMacRoman(trimmed, nullptr);
}

// Ascending shift; a shift that is not a number sorts last, so the order stays strict.
bool ShiftBefore(const std::unique_ptr<Resonance>& a, const std::unique_ptr<Resonance>& b) {
  const bool na = std::isnan(a->ppm), nb = std::isnan(b->ppm);
  if (na || nb) return !na && nb;
  return a->ppm < b->ppm;
}

}  // namespace

std::string TrimWhiteSpace(const std::string& text) {
  constexpr const char* kWhite = " \t\n\r\f\v";
  const size_t first = text.find_first_not_of(kWhite);
  // Past this test a non-white character exists, so the search from the end cannot fail. For " CH3
  // " first is 1, the last hit is 3 and the length 3.
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(kWhite) - first + 1);
}

// The candidate is built before the lookup so that the key is the name as stored, after any cut:
// two long names that agree in the bytes kept share one resonance. If one exists already, the
// candidate is simply dropped. c must be a valid class, as it is not checked here.
Resonance& FindOrMakeResonance(CrossPeaksManager& m, int c, const std::string& group, const std::string& atom) {
  auto r = std::make_unique<Resonance>();
  CopyName(group, r->group, sizeof r->group);
  CopyName(atom, r->atom, sizeof r->atom);
  // A new key gets a null slot, which is filled through this reference, so the map and the list
  // refer to the same object.
  Resonance*& slot = m.names[c][r->group][r->atom];
  if (slot) return *slot;
  slot = r.get();
  m.resonances[c].push_back(std::move(r));
  return *slot;
}

// Sets the mean shift and the population standard deviation of the linked entries. Shifts 1 and 3
// give s = 4, q = 10, a mean of 2 and sqrt(2 * 10 - 16) / 2 = 1. Without entries the former values
// stay.
void AverageResonance(Resonance& r) {
  const size_t n = r.entries.size();
  if (n == 0) return;
  double s = 0, q = 0;
  for (const CPEntry* e : r.entries) {
    s += e->ppm;
    q += static_cast<double>(e->ppm) * e->ppm;
  }
  const double dn = static_cast<double>(n);
  r.ppm = static_cast<float>(s / dn);
  // Rounding can take n q - s^2 a hair below zero for equal shifts.
  r.sdev = static_cast<float>(std::sqrt(std::max(0.0, dn * q - s * s)) / dn);
}

// Sorts only when the class is marked, so repeated calls cost little. Only the owning pointers
// move: the resonances stay where they are, and the pointers held by entries and names remain
// good.
void SortFrequencies(CrossPeaksManager& m, int c) {
  if (c < 0 || c >= kNucleusClasses || !m.needsSort[c]) return;
  std::stable_sort(m.resonances[c].begin(), m.resonances[c].end(), ShiftBefore);
  m.needsSort[c] = 0;
}

void SortFrequencies(int c) {
  if (gCPM) SortFrequencies(*gCPM, c);
}

ManagedExperiment* AddNewAssignment(ManagedExperiment& e, const AssignmentNames* names, const float ppm[2]) {
  if (!gCPM || !e.document || !e.document->spectrum) return nullptr;
  const Spectrum& s = *e.document->spectrum;
  auto peak = std::make_unique<CrossPeak>();
  for (uint8_t i = 0; i < 2; ++i) {
    CPEntry& entry = peak->entry[i];
    entry.which = i;
    entry.ppm = ppm[i];
    entry.fIndex = static_cast<uint8_t>(i == 0 ? s.Xindex : s.Yindex);
    // An axis outside 1 to 3 falls back to class 0, and larger dimension codes are capped at 2,
    // the last class.
    entry.nucleusClass = entry.fIndex >= 1 && entry.fIndex <= 3 ? std::min<uint8_t>(e.dimensions[entry.fIndex], 2) : 0;
    entry.reference = names && names->reference;
    const std::string group = AssignedName(names ? (i == 0 ? names->hGroup : names->vGroup) : std::nullopt);
    const std::string atom = AssignedName(names ? (i == 0 ? names->hAtom : names->vAtom) : std::nullopt);
    Resonance& r = FindOrMakeResonance(*gCPM, entry.nucleusClass, group, atom);
    // The resonance keeps the address of an entry inside the peak. The peak is on the heap, so
    // handing its pointer to the experiment's list below does not move the entry.
    r.entries.push_back(&entry);
    entry.resonance = &r;
    AverageResonance(r);
    gCPM->needsSort[entry.nucleusClass] = 1;
  }
  e.crossPeaks.push_back(std::move(peak));
  e.modelSize = 0;
  return &e;
}

// Unlinks both entries from their resonances before the peak is freed, since those would otherwise
// keep dangling pointers. A resonance that loses its last entry is not deleted and keeps its last
// average.
void DisposeAssignment(std::unique_ptr<CrossPeak> peak) {
  if (!peak) return;
  for (CPEntry& entry : peak->entry) {
    Resonance* r = entry.resonance;
    if (!r) continue;
    auto it = std::find(r->entries.rbegin(), r->entries.rend(), &entry);
    // The base of a reverse iterator lies one element after the one it denotes, so it is advanced
    // once to erase exactly the entry found.
    if (it != r->entries.rend()) r->entries.erase(std::next(it).base());
    if (gCPM && entry.nucleusClass < kNucleusClasses) gCPM->needsSort[entry.nucleusClass] = 1;
    AverageResonance(*r);
  }
}

// Returns the index of the entry that lies along X: 0 as stored, 1 when the axes are swapped, -1
// when the peak does not belong to the displayed pair of dimensions.
int PlotOrientation(const CrossPeak& peak, const Spectrum& s) {
  const int f0 = peak.entry[0].fIndex, f1 = peak.entry[1].fIndex;
  if (f0 == s.Xindex && f1 == s.Yindex) return 0;
  if (f0 == s.Yindex && f1 == s.Xindex) return 1;
  return -1;
}

void RemoveDuplicates() {
  ManagedExperiment* e = FrontManagedDoc();
  if (!e || !e->document || !e->document->spectrum) return;
  if (RunQuestionAlert("this action is destructive and irreversible",
                       "if a peak has been assigned more than once, the extra assignments will be deleted", "Go Back",
                       "Do it"))
    return;
  const Spectrum& s = *e->document->spectrum;
  const NMRFrame& fx = s.frame[s.Xindex];
  const NMRFrame& fy = s.frame[s.Yindex];
  if (fx.pts <= 0 || fy.pts <= 0) return;
  // One data point on each axis.
  const double tx = static_cast<double>(fx.range) / fx.pts, ty = static_cast<double>(fy.range) / fy.pts;
  auto shifts = [&s](const CrossPeak& p, double& x, double& y) {
    const int o = PlotOrientation(p, s);
    if (o < 0) return false;
    x = p.entry[o].ppm;
    y = p.entry[1 - o].ppm;
    return true;
  };
  int removed = 0;
  CrossPeakList& peaks = e->crossPeaks;
  // Runs from the last peak down, so an erasure shifts only peaks already visited, and the earlier
  // peak of a pair survives. With three peaks at one place, 2 goes and then 1 goes, both matched
  // by 0.
  for (size_t i = peaks.size(); i-- > 0;) {
    double x, y;
    if (!shifts(*peaks[i], x, y)) continue;
    for (size_t j = 0; j < i; ++j) {
      double xj, yj;
      if (!shifts(*peaks[j], xj, yj) || std::fabs(x - xj) > tx || std::fabs(y - yj) > ty) continue;
      // Taken out of the list before the erase, which would otherwise free the peak while its
      // resonances still point to its entries.
      std::unique_ptr<CrossPeak> duplicate = std::move(peaks[i]);
      peaks.erase(peaks.begin() + static_cast<std::ptrdiff_t>(i));
      DisposeAssignment(std::move(duplicate));
      ++removed;
      // Position i no longer holds the peak that x and y describe, so the inner search has to end
      // here.
      break;
    }
  }
  if (removed == 0) return;
  e->modelSize = 0;
  SetCPMDirty(true);
  Refresh(*e->document, 1);
  RunSimpleAlert(std::to_string(removed) + " duplicates found and deleted", "to undo: quit Vosk without saving");
}
