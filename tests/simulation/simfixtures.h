// Helpers of the simulation tests: stored fixtures, small tables built by hand, and the lines
// of all spaces gathered and sorted.
#pragma once

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/preferences.h"
#include "platform/plist.h"
#include "simulation/engine.h"
#include "simulation/theoric.h"
#include "tests/support/testsupport.h"

// The "spin systems" dictionary of a fixture of tests/data/simulation.
inline PValue SpinSystemsFixture(const std::string& name) {
  std::optional<PValue> file = ReadPlistFile(TestDataDir() + "/simulation/" + name);
  EXPECT_TRUE(file) << name;
  const PValue* spins = file ? file->find("spin systems") : nullptr;
  return spins ? *spins : PValue();
}

// A table under construction: the general records, then one record per call, ended by Build.
class TableBuilder {
 public:
  explicit TableBuilder(float MHz = 400) {
    GeneralParameters(table_, 0);
    table_[kQFrequency].value = MHz;
  }
  // A record whose references are given in full (subject, partner, system).
  TableBuilder& add(int type, float value, std::vector<NucleusRef> refs, bool singleSystem = true) {
    QParameter& p = table_.emplace_back();
    const NucleusRef& r = refs.front();
    uint32_t labelRef = PackReference(r.subject, r.partner, r.systemID) | (singleSystem ? kSingleSystemBit : 0);
    Add_Q_parameter(p, type, labelRef, labelRef, 1, 1, value);
    p.references = std::move(refs);
    return *this;
  }
  TableBuilder& population(float value, int system = 0, bool single = true) {
    return add(kQPopulation, value, {{0, 0, uint8_t(system), 1}}, single);
  }
  TableBuilder& shift(float ppm, std::vector<int> nuclei, int system = 0, bool single = true) {
    return add(kQShift, ppm, Refs(nuclei, 0, system), single);
  }
  TableBuilder& coupling(int type, float hz, int a, int b, int system = 0, bool single = true) {
    return add(type, hz, {{uint8_t(a), uint8_t(b), uint8_t(system), 1}}, single);
  }
  QTable build() {
    table_.emplace_back();
    return std::move(table_);
  }

  static std::vector<NucleusRef> Refs(const std::vector<int>& nuclei, int partner, int system) {
    std::vector<NucleusRef> refs;
    for (int n : nuclei) refs.push_back({uint8_t(n), uint8_t(partner), uint8_t(system), uint8_t(refs.empty())});
    return refs;
  }

 private:
  QTable table_;
};

inline std::unique_ptr<Theoric> MakeTheoric(const char* skeleton, QTable table) {
  auto t = std::make_unique<Theoric>();
  RenewTheoric(*t, &table, skeleton);
  return t;
}

// The lines of every space, sorted by position; coincident lines (within tolerance, Hz) summed.
inline std::vector<Line> SortedLines(Theoric& t, double tolerance = 1e-3) {
  UpdateAllSpaces(t);
  std::vector<Line> all;
  for (const HilbertSpace& s : t.spaces) all.insert(all.end(), s.lines.begin(), s.lines.end());
  std::sort(all.begin(), all.end(), [](const Line& a, const Line& b) { return a.position < b.position; });
  std::vector<Line> merged;
  for (const Line& l : all) {
    if (!merged.empty() && std::fabs(l.position - merged.back().position) <= tolerance)
      merged.back().intensity += l.intensity;
    else
      merged.push_back(l);
  }
  return merged;
}

// Preferences of the scope: factory-like, with the flags given.
class ScopedSimulationPreferences {
 public:
  explicit ScopedSimulationPreferences(uint32_t flags = 0) : previous_(global) {
    prefs_.carrierFrequency = 400;
    prefs_.flags = flags;
    global = &prefs_;
  }
  ~ScopedSimulationPreferences() { global = previous_; }

 private:
  Preferences prefs_;
  Preferences* previous_;
};
