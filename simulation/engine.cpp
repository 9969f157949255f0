// Parameter values into Hamiltonians, widths and populations.
#include "simulation/engine.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "core/preferences.h"
#include "simulation/blasthreads.h"
#include "simulation/liouville.h"
#include "simulation/simulationhooks.h"

namespace {

// Factor that turns a shift value into Hz: a shift of 2.5 at a frequency of 400 gives 1000.
float Frequency(const Theoric& t) { return t.parameters[kQFrequency].value; }

// The spaces of a system are the half-open range between two neighbouring firstSpace entries, so
// firstSpace needs one entry more than there are systems. With {0, 3, 5}, system 1 visits spaces 3
// and 4. A system out of range visits nothing.
template <class F>
void ForEachSpace(Theoric& t, int system, F&& f) {
  if (system < 0 || system >= t.numberOfSystems) return;
  for (int s = t.firstSpace[system]; s < t.firstSpace[system + 1]; ++s) f(t.spaces[size_t(s)]);
}

// A lower state means more to recompute. Taking the minimum keeps a small change from hiding an
// earlier, deeper one that has not been worked off yet.
void Lower(HilbertSpace& space, int8_t state) { space.state = std::min(space.state, state); }

// Breaks exact degeneracies before exchange: each (nucleus, space) pair of a shift that
// reaches several nuclei moves by a small random amount.
void PerturbShift(Theoric& t, const QParameter& p) {
  for (const NucleusRef& r : p.references)
    ForEachSpace(t, r.systemID, [&](HilbertSpace& space) {
      // With a RAND_MAX of 2147483647, x lies between -0.2 and +0.2. The draw is made anew for
      // every space and goes into the Hamiltonian alone; the parameter keeps its value.
      const double x = 0.4 * (double(std::rand()) / 2147483647.0 - 0.5);  // Hz
      InsertChemicalShift(space, r.subject, space.hamiltonian, x / 2);
      Lower(space, kSpaceChanged);
    });
  // Makes the line shape engine use EigenSolve instead of LAPACK's zgeev. Requires t.exchange to
  // be set, which AddQuanticValue has checked.
  t.exchange->ownSolver = 1;
}

}  // namespace

// Adds an increment x, in Hz, to what the Hamiltonians or widths already hold; it does not set a
// value. Callers pass the difference from the old value, or the full value after a reset.
void AddQuanticValue(Theoric& t, const QParameter& p, double x) {
  const bool exchange = t.exchange != nullptr;
  // Under exchange, a zero increment for a shift with several references is the request to perturb
  // it, not a change of nothing.
  if (exchange && p.type == kQShift && x == 0 && p.references.size() > 1) {
    PerturbShift(t, p);
    return;
  }
  for (const NucleusRef& r : p.references) {
    if (p.type == kQWidth && !exchange) {
      // Slot 0 of a system's widths is skipped, so nucleus 0 uses slot 1. The Hamiltonian is
      // untouched without exchange, hence the milder kSpaceIntensities below, which spares the
      // diagonalisation.
      if (r.systemID < t.widths.size() && r.subject + 1u < t.widths[r.systemID].size())
        t.widths[r.systemID][r.subject + 1u] += float(x);
      ForEachSpace(t, r.systemID, [](HilbertSpace& space) { Lower(space, kSpaceIntensities); });
      continue;
    }
    ForEachSpace(t, r.systemID, [&](HilbertSpace& space) {
      std::vector<double>& H = space.hamiltonian;
      switch (p.type) {
        case kQShift: InsertChemicalShift(space, r.subject, H, x / 2); break;
        // The scalar coupling passes x/4 and x/2, the dipolar one x/2 and -x/2: 8 Hz gives 2 and 4
        // against 4 and -4.
        case kQCoupling: InsertCoupling(space, r.subject, r.partner, H, x / 4, x / 2); break;
        case kQDipolar: InsertCoupling(space, r.partner, r.subject, H, x / 2, -x / 2); break;
        case kQXCoupling: InsertXCoupling(space, r.subject, H, x / 4); break;
        case kQWidth: InsertWidth(space, r.subject, x); break;
        default: break;  // a rate: the exchange engine reads the table
      }
      // Reached for a rate too: its matrix stays as it is, but the space is still marked as
      // changed.
      Lower(space, kSpaceChanged);
    });
  }
}

void SetPopulation(Theoric& t, const QParameter& population) {
  // Negative and negligible populations become exactly zero.
  const float value = population.value < 1e-9f ? 0.0f : population.value;
  for (const NucleusRef& r : population.references) {
    if (r.systemID >= t.numberOfSystems) continue;
    const float old = t.populations[r.systemID];
    t.populations[r.systemID] = value;
    ForEachSpace(t, r.systemID, [&](HilbertSpace& space) {
      // Spaces without valid lines are left alone, because UpdateAllSpaces hands them the new
      // population when it computes them. The return leaves the lambda for this space, not the
      // loop.
      if (space.state != kSpaceLinesValid) return;
      // Valid lines are rescaled by the ratio: 0.5 to 0.25 gives a factor 0.5. From a population
      // of practically zero no ratio exists, so the intensities have to be computed again.
      if (old > 1e-11f) ChangePopulation(space, double(value) / double(old));
      else space.state = kSpaceIntensities;
    });
  }
}

namespace {

// The same change of a shift given to the shifts of the same letter in other systems (or, when
// none has it, to the last other selectable shift).
void LockEqualLetters(Theoric& t, size_t row, double d) {
  const QParameter& moved = t.parameters[row];
  if (moved.references.empty()) return;
  // Letters are compared through the first reference of each row; further references are not
  // looked at.
  const uint8_t subject = moved.references[0].subject;
  const size_t end = EndOfTable(t.parameters);
  std::vector<size_t> targets;
  size_t last = end;
  for (size_t i = 7; i < end; ++i) {
    const QParameter& q = t.parameters[i];
    if (i == row || q.type != kQShift || !(q.flags & kQSelectable) || q.references.empty()) continue;
    last = i;
    if (q.references[0].subject == subject) targets.push_back(i);
  }
  if (targets.empty() && last != end) targets.push_back(last);
  for (size_t i : targets) {
    QParameter& q = t.parameters[i];
    const float old = q.value;
    q.value = ClampToAllowed(kQShift, float(old + d));
    // Passes the change left after clamping, so the Hamiltonian agrees with the table. If clamping
    // leaves 0.03 of a requested 0.1 at frequency 400, 12 Hz is added instead of 40.
    AddQuanticValue(t, q, (double(q.value) - double(old)) * Frequency(t));
  }
}

}  // namespace

// Stores a table value and applies its difference to the spaces. The clamped value goes back to
// the caller through the reference. False can also follow a stored change, as for kQStep and
// kQPull, so it does not mean that the table is unchanged.
bool SetTheoricValue(Theoric& t, int row, float& value) {
  if (row < 0 || size_t(row) >= EndOfTable(t.parameters)) return false;
  QParameter& p = t.parameters[size_t(row)];
  if (p.flags & kQEquivalentK) return false;
  value = ClampToAllowed(p.type, value);
  const float old = p.value;
  // Stored before the switch because SetPopulation and Frequency read the table, not the argument.
  p.value = value;
  double d = double(value) - double(old);
  if (d == 0) return false;
  const bool exchange = t.exchange != nullptr;
  switch (p.type) {
    case kQFrequency: {
      t.flags &= uint8_t(~kTheoKeepAxis);
      const size_t end = EndOfTable(t.parameters);
      // Shifts are kept relative to the frequency, so their Hz contributions grow with it: from
      // 400 to 500, a shift of 2.5 adds 250 Hz. Couplings and widths are already in Hz and stay.
      for (size_t i = 7; i < end; ++i)
        if (t.parameters[i].type == kQShift) AddQuanticValue(t, t.parameters[i], double(t.parameters[i].value) * d);
      break;
    }
    case kQStep:
    case kQPull: return false;
    case kQCut:
      if (exchange) return false;
      // The cut acts on computed lines, so the eigenvalues can stay. Spaces in a lower state are
      // left there, since raising them would skip work they still need.
      for (HilbertSpace& space : t.spaces)
        if (space.state >= kSpaceIntensities) space.state = kSpaceEigenValid;
      break;
    case kQLorentz:
      if (exchange) return false;
      break;
    case kQPopulation: SetPopulation(t, p); break;
    case kQWidth:
    case kQCoupling:
    case kQDipolar:
    case kQXCoupling: AddQuanticValue(t, p, d); break;
    case kQShift: {
      d *= Frequency(t);
      AddQuanticValue(t, p, d);
      // d is in Hz by now, so the difference is formed again in the table's unit; LockEqualLetters
      // multiplies by the frequency itself.
      if (global && global->has(kPrefLockEqualLetters)) LockEqualLetters(t, size_t(row), double(value) - double(old));
      break;
    }
    default: break;  // span, default width, rates: read when the spectrum is drawn
  }
  return std::fabs(d) > 1e-6;
}

// Adds full values, so the spaces and widths must have been cleared first, as ResetTheoric does. A
// second call without a reset would count every coupling twice.
void FillHamiltonians(Theoric& t) {
  const size_t end = EndOfTable(t.parameters);
  const float MHz = Frequency(t);
  for (size_t i = 7; i < end; ++i) {
    const QParameter& p = t.parameters[i];
    switch (p.type) {
      case kQPopulation: SetPopulation(t, p); break;
      case kQShift:
        // The zero increment triggers the random perturbation; the real shift is then added on
        // top.
        if (t.exchange && p.references.size() > 1) AddQuanticValue(t, p, 0);
        AddQuanticValue(t, p, double(p.value) * MHz);
        break;
      case kQWidth:
      case kQCoupling:
      case kQDipolar:
      case kQXCoupling:
      case kQRate: AddQuanticValue(t, p, p.value); break;
      default: break;
    }
  }
}

void ResetTheoric(Theoric& t, bool redraw) {
  for (HilbertSpace& space : t.spaces) ResetHilbert(space);
  // Slot 0 is kept, as AddQuanticValue does not write it. Each width list must hold at least that
  // slot.
  for (std::vector<float>& w : t.widths) std::fill(w.begin() + 1, w.end(), 0.0f);
  FillHamiltonians(t);
  if (redraw) {
    t.flags &= uint8_t(~kTheoKeepAxis);
    ShowTheoric(t, 1);
  }
}

double LowestAdmissibleLine(const Theoric& t) { return 0.8 * AllowedMin[kQShift] * Frequency(t); }

// Brings the lines of all spaces up to date and returns the sum of the UpdateResults counts. With
// exchange it does nothing, because BinschPlot produces the line shape without separate lines.
int UpdateAllSpaces(Theoric& t) {
  if (t.exchange) return 0;
  SingleThreadedBlas blas;
  // The cut is a percentage: 1 becomes a threshold of 0.01.
  const double threshold = t.parameters[kQCut].value * 0.01;
  const double lowest = LowestAdmissibleLine(t);
  int total = 0;
  for (int sys = 0; sys < t.numberOfSystems; ++sys) {
    // A system without a width list passes null.
    const float* widths = size_t(sys) < t.widths.size() ? t.widths[size_t(sys)].data() : nullptr;
    ForEachSpace(t, sys, [&](HilbertSpace& space) {
      total += UpdateResults(space, widths, threshold, t.populations[sys], lowest);
    });
  }
  return total;
}
