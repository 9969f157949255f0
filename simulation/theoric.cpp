// Making, rebuilding and freeing a simulation, and the small questions asked of it.
#include "simulation/theoric.h"

#include <cstring>

#include "platform/services.h"
#include "simulation/engine.h"
#include "simulation/liouville.h"
#include "simulation/simulationhooks.h"

// Defined here because the header only declares LiouvilleSpace, and destroying the unique_ptr to
// it needs the complete type.
Theoric::Theoric() = default;
Theoric::~Theoric() = default;

namespace {

constexpr char kDefaultSkeleton[] = "1G11X01";

// Belongs with kDefaultSkeleton: the records name nuclei 0 and 1 of system 0, so a change to one
// must be matched in the other.
QTable DefaultTable() {
  QTable table;
  GeneralParameters(table, 0);
  // Room for records 7 to 10 and the end marker at 11.
  table.resize(12);
  Add_Q_parameter(table[7], kQPopulation, kSingleSystemBit, kSingleSystemBit, 1, 1, 2500);
  Add_Q_parameter(table[8], kQShift, kSingleSystemBit | PackReference(0, 0, 0), PackReference(0, 0, 0), 1, 1, 2.0f);
  Add_Q_parameter(table[9], kQShift, kSingleSystemBit | PackReference(1, 0, 0), PackReference(1, 0, 0), 1, 1, 1.0f);
  Add_Q_parameter(table[10], kQCoupling, kSingleSystemBit | PackReference(0, 1, 0), PackReference(0, 1, 0), 1, 1,
                  8.0f);
  table[11] = QParameter{};
  return table;
}

// True when records 0-6 are the general records in type order.
bool HasGeneralRecords(const QTable& table) {
  // Other code indexes these records by type, such as parameters[kQFrequency], so their position
  // must equal their type.
  if (EndOfTable(table) < 7) return false;
  for (int i = 0; i < 7; ++i)
    if (table[size_t(i)].type != i) return false;
  return true;
}

// Forgets the references that name a system, nucleus or partner the skeleton does not have.
void DropAbsentReferences(Theoric& t) {
  std::optional<std::vector<SkeletonSystem>> systems = ParseSkeleton(t.skeleton);
  const int n = systems ? int(systems->size()) : 0;
  const size_t end = EndOfTable(t.parameters);
  for (size_t i = 7; i < end; ++i) {
    QParameter& p = t.parameters[i];
    std::erase_if(p.references, [&](const NucleusRef& r) {
      // Must come first, as it guards the index below. When the skeleton does not parse, n is 0
      // and every reference goes.
      if (r.systemID >= n) return true;
      const int nuclei = (*systems)[r.systemID].nuclei;
      switch (p.type) {
        case kQRate: return r.partner >= n;
        case kQCoupling:
        case kQDipolar: return r.subject >= nuclei || r.partner >= nuclei;
        case kQWidth:
        case kQShift:
        case kQXCoupling: return r.subject >= nuclei;
        default: return false;
      }
    });
  }
}

void CopySkeleton(Theoric& t, const char* skeleton) {
  // Copying the skeleton's own buffer onto itself would clear the source before it is read.
  if (!skeleton || skeleton == t.skeleton) return;
  std::memset(t.skeleton, 0, sizeof t.skeleton);
  std::strncpy(t.skeleton, skeleton, kMaxSkeletonLength);
}

}  // namespace

std::unique_ptr<Theoric> DummyTheoric() {
  auto t = std::make_unique<Theoric>();
  if (std::optional<QTable> pasted = ForeignSimul(*t)) {
    t->flags |= kTheoFromClipboard;
    // No skeleton is passed, so the one the hook wrote into the theoric is kept.
    RenewTheoric(*t, &*pasted, nullptr);
  } else {
    QTable table = DefaultTable();
    RenewTheoric(*t, &table, kDefaultSkeleton);
  }
  return t;
}

// Rebuilds in a fixed order: empty the old state, settle the table, derive the width flag, copy
// the skeleton, build the spaces, then prune references and fill the Hamiltonians.
Theoric& RenewTheoric(Theoric& t, QTable* table, const char* skeleton) {
  // Passing the theoric's own table counts as keeping it; otherwise EmptyTheoric would dispose of
  // the records about to be used.
  const bool newTable = table && table != &t.parameters;
  if (t.numberOfSystems > 0) EmptyTheoric(t, newTable);
  if (newTable) t.parameters = std::move(*table);
  if (EndOfTable(t.parameters) == t.parameters.size()) t.parameters.emplace_back();
  if (!HasGeneralRecords(t.parameters)) t.parameters = DefaultTable();
  const size_t end = EndOfTable(t.parameters);
  bool hasWidth = false, hasRate = false;
  for (size_t i = 7; i < end; ++i) {
    hasWidth |= t.parameters[i].type == kQWidth;
    hasRate |= t.parameters[i].type == kQRate;
  }
  // A single width record switches to widths per nucleus and makes "defW" uneditable by clearing
  // its flags. This must precede CreateSpaces, which reads kTheoGlobalWidth.
  if (hasWidth) {
    t.parameters[kQDefaultWidth].flags = 0;
    t.flags &= uint8_t(~kTheoGlobalWidth);
  } else {
    t.parameters[kQDefaultWidth].flags = kQNewRecord;
    t.flags |= kTheoGlobalWidth;
  }
  CopySkeleton(t, skeleton);
  t.numberOfParameters = int16_t(end);
  if (!CreateSpaces(t, hasRate)) {
    RunSimpleAlert("NOT ENOUGH MEMORY", "Revert to the Saved version NOW !");
    // EmptyTheoric zeroes the flags, but CreateSpaces still needs the width flag, so they are
    // carried over. The table stays and only the skeleton falls back to the default.
    const uint8_t flags = t.flags;
    EmptyTheoric(t, false);
    t.flags = flags;
    CopySkeleton(t, kDefaultSkeleton);
    CreateSpaces(t, false);
  }
  // Runs after any fallback, because the kept table may name nuclei the default skeleton lacks,
  // and before the Hamiltonians are filled from it.
  DropAbsentReferences(t);
  FillHamiltonians(t);
  if (t.document) ShowTheoric(t, 3);
  return t;
}

// The skeleton, user constants, drawer and document link survive, so RenewTheoric can rebuild from
// them. A numberOfSystems of 0 marks the theoric as empty.
void EmptyTheoric(Theoric& t, bool withTable) {
  t.plotBuffer = {};
  t.flags = 0;
  t.widths = {};
  if (withTable) DisposeParameters(t.parameters);
  t.spaces = {};
  DisposeLiouville(std::move(t.exchange));
  t.numberOfSystems = 0;
}

void DisposeTheoric(std::unique_ptr<Theoric> t) {
  if (!t) return;
  EmptyTheoric(*t, true);
  t->drawer.reset();
  t->userConstants.reset();
}

void GoForChange(Theoric& t) {
  // The flag is used up by the first call; the next one opens the definition sheet.
  if (t.flags & kTheoFromClipboard) {
    t.flags &= uint8_t(~kTheoFromClipboard);
    return;
  }
  ChangeQParameters(t);
}

float VirtualFrequency(const Theoric& t) { return t.parameters.empty() ? 0.0f : t.parameters[kQFrequency].value; }

// Returns 1 for a checked population, 2 for another checked record and 3 for both.
int TheoricHasSelection(const Theoric& t) {
  int result = 0;
  const size_t end = EndOfTable(t.parameters);
  for (size_t i = 0; i < end; ++i) {
    const QParameter& p = t.parameters[i];
    if (!(p.flags & kQCheck)) continue;
    if (p.type == kQPopulation) {
      result |= 1;
    } else {
      result |= 2;
      // Populations are expected before the records of higher type, so none can follow. A checked
      // general record does not end the scan.
      if (p.type >= kQWidth) break;
    }
  }
  return result;
}

// Works as a toggle: with anything checked it clears all checks, otherwise it checks the
// selectable records after the general ones and the leading populations.
void UncheckTheoric(Theoric& t) {
  const size_t end = EndOfTable(t.parameters);
  bool any = false;
  for (size_t i = 0; i < end; ++i) any |= (t.parameters[i].flags & kQCheck) != 0;
  if (any) {
    for (size_t i = 0; i < end; ++i) t.parameters[i].flags &= uint8_t(~(kQCheck | 0x80));
    return;
  }
  size_t i = 7;
  while (i < end && t.parameters[i].type == kQPopulation) ++i;
  for (; i < end; ++i)
    if (t.parameters[i].flags & kQSelectable) t.parameters[i].flags |= kQCheck;
}

namespace {
bool HasRates(const Theoric& t) {
  const size_t end = EndOfTable(t.parameters);
  for (size_t i = 7; i < end; ++i)
    if (t.parameters[i].type == kQRate) return true;
  return false;
}
}  // namespace

bool CanExchange(const Theoric& t, bool& isOn) {
  isOn = HasRates(t);
  // Existing rates are enough, so exchange can be switched off without consulting the skeleton.
  return isOn || CanBeDynamic(t);
}

bool CanBeDynamic(const Theoric& t) {
  std::optional<std::vector<SkeletonSystem>> systems = ParseSkeleton(t.skeleton);
  if (!systems || systems->size() < 2) return false;
  const SkeletonSystem& first = systems->front();
  // Exchange needs exactly one space per system, which CreateSpaces checks again. The X spin is
  // not compared below, since it has no effect without X nuclei. "2G11X01G11X01" qualifies.
  if (first.xNuclei != 0) return false;
  for (const SkeletonSystem& s : *systems)
    if (s.length != first.length || s.kind != first.kind || s.rows != first.rows || s.xNuclei != first.xNuclei)
      return false;
  return true;
}

void DynamicOnOff(Theoric& t) {
  const size_t end = EndOfTable(t.parameters);
  if (HasRates(t)) {
    // HasRates found a rate, so the search ends. Everything from the first rate on is cut, which
    // relies on the rates being last.
    size_t i = 7;
    while (t.parameters[i].type != kQRate) ++i;
    t.parameters.resize(i + 1);
    t.parameters[i] = QParameter{};
  } else {
    if (!CanBeDynamic(t)) return;
    const int n = t.numberOfSystems;
    // Removes the end marker so the rates follow the last record; a new marker is added after
    // them.
    t.parameters.resize(end);
    for (int i = 0; i < n; ++i)
      for (int j = i + 1; j < n; ++j) {
        QParameter& rate = t.parameters.emplace_back();
        // One rate per pair with the lower system as system ID, starting at 0. Three systems give
        // 0-1, 0-2 and 1-2.
        Add_Q_parameter(rate, kQRate, PackReference(0, j, i), PackReference(0, j, i), 1, 1, 0);
      }
    t.parameters.emplace_back();
  }
  // The rebuild scans the table for rates again, and so creates or drops the exchange space.
  RenewTheoric(t, nullptr, nullptr);
}
