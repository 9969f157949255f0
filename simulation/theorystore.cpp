// The stored form "spin systems" of a simulation (documents and ".spins" files), read and
// written as exact inverses. A stored form that does not describe a buildable simulation gives
// the default one.
#include <cmath>
#include <cstring>

#include "simulation/theoric.h"

namespace {

// Indexed by type, so the order must follow QParameterType. Reading looks only at the first
// letter, so these must stay distinct, case included: 'd' is the default width and 'D' the dipolar
// coupling.
constexpr const char* kMeaningWords[kQEnd] = {
    "observe frequency", "increment", "coverage", "threshold", "attraction", "Lorentzian share", "default width",
    "population", "width", "shift", "J coupling", "Dipolar coupling", "X coupling", "exchange rate"};

struct FlagKey {
  uint8_t flag;
  const char* key;
};
constexpr FlagKey kFlagKeys[] = {
    {kQCheck, "check"}, {kQSelectable, "selectable"}, {kQAdjustable, "adjustable"}, {kQAffecting, "affecting"}};

uint8_t ByteFor(const PValue& dict, const char* key, bool& ok) {
  std::optional<int64_t> v = dict.integerFor(key);
  if (!v) return 0;  // absent, or not a number
  // A value such as 256 would wrap to 0 and pass for a valid index, so it fails the record. ok is
  // only ever lowered, which lets one variable collect several calls.
  if (*v < 0 || *v > 255) ok = false;
  return uint8_t(*v);
}

bool RestoreReferences(const PValue& stored, QParameter& p) {
  const PValue* nuclei = stored.find("nuclei");
  // A missing list is accepted as a record without references.
  if (!nuclei || !nuclei->isArray()) return true;
  bool ok = true;
  for (const PValue& n : nuclei->elements()) {
    if (!n.isDict()) return false;
    NucleusRef r;
    r.subject = ByteFor(n, "subject", ok);
    r.partner = ByteFor(n, "partner", ok);
    r.systemID = ByteFor(n, "system ID", ok);
    // Stored inverted: "visible" is present when the mark is 0, whatever value it has.
    r.cellMark = n.find("visible") ? 0 : 1;
    p.references.push_back(r);
  }
  return ok;
}

// One stored record; false when it cannot be used. A record of no known meaning ends the table.
bool RestoreRecord(const PValue& stored, QParameter& p) {
  if (!stored.isDict()) return false;
  const std::string* meaning = stored.stringFor("meaning");
  p.type = int8_t(meaning && !meaning->empty() ? TypeOfMeaning((*meaning)[0]) : kQEnd);
  // Not an error: RestoreQParameters sees kQEnd and stops there, ignoring the elements that
  // follow.
  if (p.type == kQEnd) return true;
  if (const std::string* label = stored.stringFor("label"))
    std::memcpy(p.label, label->data(), std::min<size_t>(label->size(), 4));
  if (const std::string* equivalent = stored.stringFor("equivalent k")) {
    // Only a rate may borrow another rate's label. Its value bytes then hold that label, so
    // neither "value" nor the flag keys are read.
    if (p.type != kQRate) return false;
    p.flags = kQEquivalentK;
    SetEquivalentLabel(p, *equivalent);
  } else {
    // The presence of a key sets the flag, even if its value is false; StoreRecord writes keys
    // only for set flags.
    for (const FlagKey& f : kFlagKeys)
      if (stored.find(f.key)) p.flags |= f.flag;
    double value = 0;
    // A missing, infinite or NaN value becomes 0 and is then clamped to the limits of its type.
    if (std::optional<double> v = stored.realFor("value"); v && std::isfinite(*v)) value = *v;
    p.value = ClampToAllowed(p.type, float(value));
  }
  return p.type < kQPopulation || RestoreReferences(stored, p);
}

// Every reference names a system, nucleus and partner of the skeleton; rates are the last
// n(n-1)/2 records, and only between systems that can exchange.
bool ReferencesFit(const QTable& table, const std::vector<SkeletonSystem>& systems, bool canBeDynamic) {
  // Stricter than DropAbsentReferences: one reference that does not fit rejects the whole table
  // instead of being removed.
  const int n = int(systems.size());
  const size_t end = EndOfTable(table);
  size_t rates = 0;
  for (size_t i = 7; i < end; ++i) {
    const QParameter& p = table[i];
    // After the first rate only rates may follow, because DynamicOnOff turns exchange off by
    // cutting the table there.
    if (p.type == kQRate) ++rates;
    else if (rates > 0) return false;
    for (const NucleusRef& r : p.references) {
      // Must precede the lookup below, which uses systemID as an index.
      if (r.systemID >= n) return false;
      const int nuclei = systems[r.systemID].nuclei;
      const bool subjectOK = r.subject < nuclei, partnerOK = r.partner < nuclei;
      switch (p.type) {
        case kQRate:
          // The partner must be the higher system, the order in which DynamicOnOff writes its
          // pairs. This also rules out a rate from a system to itself.
          if (r.partner >= n || r.partner <= r.systemID) return false;
          break;
        case kQCoupling:
        case kQDipolar:
          if (!subjectOK || !partnerOK) return false;
          break;
        case kQWidth:
        case kQShift:
        case kQXCoupling:
          if (!subjectOK) return false;
          break;
        default: break;
      }
    }
  }
  // Either no rates or the full number: three systems need 3, four need 6.
  return rates == 0 || (canBeDynamic && rates == size_t(n * (n - 1) / 2));
}

}  // namespace

std::optional<QTable> RestoreQParameters(const PValue& stored) {
  // Thirty systems of thirteen rows with every coupling, width and rate stay far below this.
  constexpr size_t kMostRecords = 8192;
  if (!stored.isArray() || stored.size() > kMostRecords) return std::nullopt;
  QTable table;
  for (const PValue& element : stored.elements()) {
    QParameter p;
    if (!RestoreRecord(element, p)) return std::nullopt;
    if (p.type == kQEnd) break;
    const size_t i = table.size();
    // The first seven records must have the type of their index, and no general record may come
    // later. This keeps lookups by type valid.
    if ((i < 7 && p.type != int(i)) || (i >= 7 && p.type < kQPopulation)) return std::nullopt;
    table.push_back(std::move(p));
  }
  if (table.size() < 7) return std::nullopt;
  // The marker is not part of the stored form, so it is added here.
  table.emplace_back();
  return table;
}

// Everything is checked before RenewTheoric builds anything; each failed check returns
// DummyTheoric instead of a partly restored simulation.
std::unique_ptr<Theoric> RestoreTheory(const PValue& stored) {
  std::optional<int64_t> version = stored.integerFor("spin number x 2");
  const std::string* skeleton = stored.stringFor("skeleton");
  const PValue* parameters = stored.find("parameters");
  if (!version || *version != 1 || !skeleton || !parameters) return DummyTheoric();
  auto t = std::make_unique<Theoric>();
  // Copied before the checks because CanBeDynamic parses the theoric's own skeleton.
  std::strncpy(t->skeleton, skeleton->c_str(), kMaxSkeletonLength);
  std::optional<std::vector<SkeletonSystem>> systems = ParseSkeleton(t->skeleton);
  // The copy is cut at 511 characters and might still parse, so the stored length is tested as
  // well.
  if (!systems || skeleton->size() > size_t(kMaxSkeletonLength)) return DummyTheoric();
  std::optional<QTable> table = RestoreQParameters(*parameters);
  if (!table || !ReferencesFit(*table, *systems, CanBeDynamic(*t))) return DummyTheoric();
  if (const PValue* constants = stored.find("user constants"); constants && constants->isDict())
    t->userConstants = *constants;
  // The null skeleton keeps the one copied above, and the table is moved out of the local
  // variable.
  RenewTheoric(*t, &*table, nullptr);
  return t;
}

namespace {

PValue StoreRecord(const QParameter& p) {
  PValue d = PValue::Dict();
  d.set("label", PValue::String(p.labelText()));
  // The type must be below kQEnd to index the words; StoreTheory stops before the end marker.
  d.set("meaning", PValue::String(kMeaningWords[p.type]));
  // With this flag the value bytes are a label, not a number, so the label is written in place of
  // the value. The other flags are left out, as reading would not restore them.
  if (p.flags & kQEquivalentK) {
    d.set("equivalent k", PValue::String(EquivalentLabel(p)));
  } else {
    d.set("value", PValue::Real(p.value));
    for (const FlagKey& f : kFlagKeys)
      if (p.flags & f.flag) d.set(f.key, PValue::Boolean(true));
  }
  // General records have no references, so they get no "nuclei" key, and RestoreRecord does not
  // look for one.
  if (p.type >= kQPopulation) {
    PValue nuclei = PValue::Array();
    for (const NucleusRef& r : p.references) {
      PValue n = PValue::Dict();
      n.set("subject", PValue::Integer(r.subject));
      n.set("partner", PValue::Integer(r.partner));
      n.set("system ID", PValue::Integer(r.systemID));
      if (!r.cellMark) n.set("visible", PValue::Boolean(true));
      nuclei.append(std::move(n));
    }
    d.set("nuclei", std::move(nuclei));
  }
  return d;
}

}  // namespace

PValue StoreTheory(const Theoric& t) {
  PValue d = PValue::Dict();
  // RestoreTheory accepts no other number here.
  d.set("spin number x 2", PValue::Integer(1));
  d.set("skeleton", PValue::String(std::string(t.skeleton, strnlen(t.skeleton, kMaxSkeletonLength))));
  // Left out when absent, so that reading it back also leaves userConstants empty.
  if (t.userConstants) d.set("user constants", *t.userConstants);
  PValue parameters = PValue::Array();
  const size_t end = EndOfTable(t.parameters);
  for (size_t i = 0; i < end; ++i) parameters.append(StoreRecord(t.parameters[i]));
  d.set("parameters", std::move(parameters));
  return d;
}
