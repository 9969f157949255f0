/*
 * Converts the cross peaks manager to and from a property list and saves it as XML. Peaks refer to
 * resonances by their index within a nucleus class, which dictates the order on both sides:
 * resonances are loaded before the experiments, and are sorted and numbered before the experiments
 * are written. After loading, the name maps and averages are rebuilt from the linked peaks. While
 * writing, the first text that XML cannot carry is remembered, and it stops the save before the
 * file is touched.
 */
#include "crosspeaks/cpmfile.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <type_traits>

#include "crosspeaks/cpmpath.h"
#include "platform/atomicfile.h"
#include "platform/macroman.h"
#include "platform/services.h"
#include "platform/textcodec.h"

namespace {

// Indexed by nucleus class; reading and writing both use these keys, so their order has to follow
// the class numbers.
constexpr const char* kClassKeys[kNucleusClasses] = {"H", "C", "X"};

// ---- reading ----

std::optional<int32_t> Int32For(const PValue& d, std::string_view key) {
  std::optional<int64_t> v = d.integerFor(key);
  // A value outside 32 bits counts as missing instead of being wrapped into another number.
  if (!v || *v < std::numeric_limits<int32_t>::min() || *v > std::numeric_limits<int32_t>::max()) return std::nullopt;
  return static_cast<int32_t>(*v);
}

std::optional<float> FiniteFloatFor(const PValue& d, std::string_view key) {
  std::optional<double> v = d.realFor(key);
  // Tested after narrowing: 1e300 is finite as a double but not as a float, and so counts as
  // missing.
  if (!v || !std::isfinite(static_cast<float>(*v))) return std::nullopt;
  return static_cast<float>(*v);
}

// A stored name from its text: Mac OS Roman bytes, cut to capacity - 1.
void NameFromText(const std::string* text, char* out, size_t capacity) {
  // Zeroing first terminates the name and leaves an empty one when there is no text.
  std::memset(out, 0, capacity);
  if (!text) return;
  std::string bytes = Utf8ToMacRoman(*text, nullptr);
  bytes = bytes.substr(0, std::min(bytes.find('\0'), capacity - 1));
  std::memcpy(out, bytes.data(), bytes.size());
}

void ResonancesFromProperty(CrossPeaksManager& m, int c, const PValue& array) {
  for (const PValue& element : array.elements()) {
    // A damaged element still takes its place, so that the indexes of the others hold.
    auto r = std::make_unique<Resonance>();
    if (element.isDict()) {
      r->numHs = static_cast<uint8_t>(std::clamp<int64_t>(element.integerFor("numHs").value_or(1), 1, 9));
      NameFromText(element.stringFor("group"), r->group, sizeof r->group);
      NameFromText(element.stringFor("atom"), r->atom, sizeof r->atom);
      r->ppm = FiniteFloatFor(element, "ppm").value_or(0.0f);
    }
    m.resonances[c].push_back(std::move(r));
  }
}

// One axis entry from its dictionary; false when a field is missing or out of range.
bool EntryFromProperty(CrossPeaksManager& m, const PValue& d, CPEntry& entry) {
  if (!d.isDict()) return false;
  std::optional<float> ppm = FiniteFloatFor(d, "ppm");
  std::optional<int32_t> fIndex = Int32For(d, "f-index");
  std::optional<int64_t> isotope = d.integerFor("isotope");
  std::optional<int32_t> index = Int32For(d, "res. index");
  if (!ppm || !fIndex || *fIndex < 1 || *fIndex > 3 || !isotope || !index) return false;
  const int c = ClassOfIsotope(*isotope);
  // The index is checked against the resonances loaded so far, so those of the class must be in
  // place before any peak is read.
  if (*index < 0 || static_cast<size_t>(*index) >= m.resonances[c].size()) return false;
  // Nothing is stored in the entry until the required fields have passed; a missing sigma is
  // merely taken as 0.
  entry.ppm = *ppm;
  entry.sigma = FiniteFloatFor(d, "sigma").value_or(0.0f);
  entry.fIndex = static_cast<uint8_t>(*fIndex);
  entry.nucleusClass = static_cast<uint8_t>(c);
  entry.resonance = m.resonances[c][static_cast<size_t>(*index)].get();
  return true;
}

// Each peak takes two consecutive dictionaries, one per axis. With five dictionaries, two peaks
// are tried and the odd last one is ignored.
void PeaksFromProperty(CrossPeaksManager& m, ManagedExperiment& e, const PValue& array) {
  const auto& dicts = array.elements();
  for (size_t i = 0; i + 1 < dicts.size(); i += 2) {
    auto peak = std::make_unique<CrossPeak>();
    const PValue& first = dicts[i];
    // Both entries must pass before either is linked. A rejected peak is freed at once, and a
    // resonance already pointing to one of its entries would be left dangling.
    if (!EntryFromProperty(m, first, peak->entry[0]) || !EntryFromProperty(m, dicts[i + 1], peak->entry[1])) continue;
    const float volume = FiniteFloatFor(first, "volume").value_or(0.0f);
    // The presence of the key is what counts; its value is not looked at.
    const bool reference = first.find("reference integral") != nullptr;
    for (uint8_t w = 0; w < 2; ++w) {
      CPEntry& entry = peak->entry[w];
      entry.which = w;
      entry.volume = volume;
      entry.reference = reference;
      entry.resonance->entries.push_back(&entry);
    }
    e.crossPeaks.push_back(std::move(peak));
  }
}

// Returns null, and the experiment is left out, when its path cannot be rebuilt. The stored path
// is relative to the manager's file, so m.path must be set before loading.
std::unique_ptr<ManagedExperiment> ExperimentFromProperty(CrossPeaksManager& m, const PValue& d) {
  if (!d.isDict()) return nullptr;
  std::optional<int32_t> levels = Int32For(d, "levels up");
  const std::string* subpath = d.stringFor("subpath");
  if (!levels || !subpath) return nullptr;
  bool exact = false;
  RelativeExperimentPath relative{Utf8ToMacRoman(*subpath, &exact), *levels};
  std::optional<std::string> path = AbsolutePath(m.path, relative);
  if (!path || !exact) return nullptr;
  auto e = std::make_unique<ManagedExperiment>();
  e->path = *path;
  if (const std::string* tag = d.stringFor("tag")) e->tag = *tag;
  if (const PValue* nuclei = d.find("nuclei")) {
    for (size_t i = 0; i < 4 && i < nuclei->size(); ++i) {
      int64_t v = 0;
      if (!nuclei->at(i).getInteger(v)) continue;
      // The first element may reach 3, the other three only 2; larger or negative values are
      // pulled to the nearest limit.
      e->dimensions[i] = static_cast<uint8_t>(std::clamp<int64_t>(v, 0, i == 0 ? 3 : 2));
    }
  }
  if (const PValue* peaks = d.find("cross peaks"); peaks && peaks->isArray()) PeaksFromProperty(m, *e, *peaks);
  return e;
}

// Runs after the peaks are linked: a resonance with entries gets its shift from them, while one
// without entries keeps the shift read from the file.
void RebuildNames(CrossPeaksManager& m) {
  for (int c = 0; c < kNucleusClasses; ++c) {
    m.names[c].clear();
    // From the last to the first: of two equal names the later resonance is met first and kept.
    for (auto it = m.resonances[c].rbegin(); it != m.resonances[c].rend(); ++it) {
      Resonance& r = **it;
      // emplace leaves an existing key alone, which is what lets the first resonance met win.
      m.names[c][r.group].emplace(r.atom, &r);
      AverageResonance(r);
    }
  }
}

// Copies up to count numbers. Elements that are absent or not usable leave the present value of
// out, so defaults set beforehand survive a short or damaged array. Integers beyond the range of T
// saturate.
template <class T>
void NumbersFromProperty(const PValue* array, T* out, size_t count) {
  if (!array) return;
  for (size_t i = 0; i < count && i < array->size(); ++i) {
    const PValue& v = array->at(i);
    if constexpr (std::is_integral_v<T>) {
      int64_t n = 0;
      if (v.getInteger(n)) out[i] = static_cast<T>(std::clamp<int64_t>(n, std::numeric_limits<T>::min(),
                                                                       std::numeric_limits<T>::max()));
    } else {
      double r = 0;
      if (v.getReal(r) && std::isfinite(static_cast<float>(r))) out[i] = static_cast<T>(r);
    }
  }
}

// ---- writing ----

// Whether XML 1.0 can carry the UTF-8 text as it is: no control character but tab and line
// feed (a carriage return would come back as a line feed), and well-formed UTF-8.
bool XmlCanHold(std::string_view text) {
  for (unsigned char c : text)
    if (c < 0x20 && c != '\t' && c != '\n') return false;
  // Malformed UTF-8 does not survive the trip through UTF-16 unchanged, so comparing the result
  // with the input exposes it.
  return UTF16ToUTF8(UTF8ToUTF16(text)) == text;
}

// Makes string values and keeps the description of the first one XML cannot hold. The text still
// enters the tree, so the caller has to look at error before using the result.
struct Writer {
  std::string error;

  PValue Text(std::string_view utf8, const char* what) {
    if (!XmlCanHold(utf8) && error.empty()) error = what;
    return PValue::String(std::string(utf8));
  }
  PValue Bytes(std::string_view bytes, const char* what) { return Text(MacRomanToUtf8(bytes), what); }
};

PValue ResonanceToProperty(Writer& w, const Resonance& r) {
  PValue d = PValue::Dict();
  d.set("group", w.Bytes(r.group, "a group name"));
  d.set("atom", w.Bytes(r.atom, "an atom name"));
  d.set("ppm", PValue::Real(r.ppm));
  // Left out when 1, the value the reader assumes for a missing key.
  if (r.numHs > 1) d.set("numHs", PValue::Integer(r.numHs));
  return d;
}

PValue EntryToProperty(const CPEntry& entry) {
  PValue d = PValue::Dict();
  d.set("ppm", PValue::Real(entry.ppm));
  // Reference and volume belong to the whole peak and go only with its first entry, where the
  // reader looks for them.
  if (entry.which == 0 && entry.reference) d.set("reference integral", PValue::Boolean(true));
  if (entry.which == 0 && entry.volume != 0) d.set("volume", PValue::Real(entry.volume));
  if (entry.volume != 0) d.set("sigma", PValue::Real(entry.sigma));
  d.set("f-index", PValue::Integer(entry.fIndex));
  // The index is only as good as the last numbering in ManagerToProperty, which has to come before
  // this call.
  d.set("res. index", PValue::Integer(entry.resonance ? entry.resonance->index : 0));
  d.set("isotope", PValue::Integer(IsotopeOfClass(entry.nucleusClass)));
  return d;
}

PValue ExperimentToProperty(Writer& w, const ManagedExperiment& e, const std::string& managerPath) {
  PValue d = PValue::Dict();
  d.set("tag", w.Text(e.tag, "an experiment tag"));
  PValue nuclei = PValue::Array();
  for (uint8_t v : e.dimensions) nuclei.append(PValue::Integer(v));
  d.set("nuclei", std::move(nuclei));
  const RelativeExperimentPath relative = RelativePath(e.path, managerPath);
  d.set("subpath", w.Bytes(relative.subpath, "an experiment path"));
  d.set("levels up", PValue::Integer(relative.levelsUp));
  if (!e.crossPeaks.empty()) {
    // The two entries of each peak are appended side by side in one flat array, the pairing
    // PeaksFromProperty relies on.
    PValue peaks = PValue::Array();
    for (const auto& peak : e.crossPeaks)
      for (const CPEntry& entry : peak->entry) peaks.append(EntryToProperty(entry));
    d.set("cross peaks", std::move(peaks));
  }
  return d;
}

}  // namespace

// Adds to the manager and clears only the names, so it should start without resonances: the
// indexes in the file count from the beginning of each class list.
void ManagerFromProperty(CrossPeaksManager& m, const PValue& root) {
  for (int c = 0; c < kNucleusClasses; ++c)
    if (const PValue* array = root.find(kClassKeys[c]); array && array->isArray()) ResonancesFromProperty(m, c, *array);
  if (const PValue* experiments = root.find("experiments"); experiments && experiments->isArray()) {
    for (const PValue& d : experiments->elements())
      if (std::unique_ptr<ManagedExperiment> e = ExperimentFromProperty(m, d)) m.experiments.push_back(std::move(e));
  }
  RebuildNames(m);
  NumbersFromProperty(root.find("fitting options"), m.options, kFittingOptions);
  NumbersFromProperty(root.find("reference distances"), m.distances, 5);
}

// Sorts the manager's resonances and renumbers them, so it changes m as well as root. On false,
// root is still filled and error names the first offending kind of text.
bool ManagerToProperty(CrossPeaksManager& m, PValue& root, std::string& error) {
  Writer w;
  root = PValue::Dict();
  for (int c = 0; c < kNucleusClasses; ++c) {
    SortFrequencies(m, c);
    if (m.resonances[c].empty()) continue;
    PValue array = PValue::Array();
    for (size_t i = 0; i < m.resonances[c].size(); ++i) {
      Resonance& r = *m.resonances[c][i];
      // Numbered even if the sort had nothing to do, since additions may have left older numbers
      // out of step.
      r.index = static_cast<int32_t>(i);
      array.append(ResonanceToProperty(w, r));
    }
    root.set(kClassKeys[c], std::move(array));
  }
  PValue experiments = PValue::Array();
  for (const auto& e : m.experiments) experiments.append(ExperimentToProperty(w, *e, m.path));
  root.set("experiments", std::move(experiments));
  PValue options = PValue::Array();
  for (int32_t v : m.options) options.append(PValue::Integer(v));
  root.set("fitting options", std::move(options));
  // A zero first distance means the whole set is omitted, and a later load then leaves the
  // distances as they were.
  if (m.distances[0] != 0) {
    PValue distances = PValue::Array();
    for (float v : m.distances) distances.append(PValue::Real(v));
    root.set("reference distances", std::move(distances));
  }
  error = w.error;
  return error.empty();
}

// Returns 0 when saved, -1 without a manager or a path, -2 when some text cannot be stored and -3
// when writing fails. Each failure except a missing manager also shows an alert.
int SaveTheManager() {
  if (!gCPM) return -1;
  CrossPeaksManager& m = *gCPM;
  constexpr const char* kTitle = "The Cross Peaks Manager could not be saved";
  if (m.path.empty()) {
    RunSimpleAlert(kTitle, "It has no file yet.");
    return -1;
  }
  PValue root;
  std::string error;
  if (!ManagerToProperty(m, root, error)) {
    RunSimpleAlert(kTitle, "Its file cannot hold a character of " + error + ".");
    return -2;
  }
  if (!WriteFileAtomically(m.path, PlistToXML(root))) {
    RunSimpleAlert(kTitle, "The file \"" + m.path + "\" could not be written; the saved one is unchanged.");
    return -3;
  }
  // Reached only after the write has succeeded, so a failed save leaves the changes marked as
  // unsaved.
  SetCPMDirty(false);
  return 0;
}
