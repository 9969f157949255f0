// The parameter table of a simulation: limits, labels, the general records and the records
// made for the cells of the definition table.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/preferences.h"
#include "simulation/theoric.h"

// Holds the limits and labels of the parameters and builds the records that tie one value to cells
// of the definition table. The limits are indexed by parameter type. A packed reference carries
// the subject in its low byte, the partner in the next and the system in the third, and both the
// label and the cell references are unpacked from it. Add_Q_parameter fills a record, and AddAlias
// later finds it by label to attach more cells, so the record must already be in the table.
const float AllowedMin[16] = {0.2f, 0.01f, 10, 0, 0, 0, 0.1f, 1e-4f, 0.1f, -900, -30000, -100000, -30000, 0, 0, 0};
const float AllowedMax[16] = {2000, 500, 5000, 50, 100000, 100, 100, 1e9f, 500, 900, 30000, 100000, 30000, 1e9f, 18, 0};

namespace {
// A letter's position is its type, so reordering changes both MeaningLetter and TypeOfMeaning.
constexpr char kMeaningLetters[] = "oictaLdpwsJDXe";
constexpr const char* kGeneralLabels[7] = {"MHz ", "step", "span", "cut%", "pull", "%Lor", "defW"};
}  // namespace

char MeaningLetter(int type) { return type >= 0 && type < kQEnd ? kMeaningLetters[type] : 0; }

int TypeOfMeaning(char letter) {
  // strchr would also match the terminating null and return a position past the last letter.
  if (letter == 0) return kQEnd;
  const char* p = std::strchr(kMeaningLetters, letter);
  return p ? int(p - kMeaningLetters) : kQEnd;
}

float ClampToAllowed(int type, float value) {
  if (type < 0 || type >= kQEnd) return value;
  // std::clamp would let NaN through. A minimum of 0.2 yields 0.2, one of -900 yields 0.
  if (std::isnan(value)) return AllowedMin[type] > 0 ? AllowedMin[type] : std::max(0.0f, AllowedMin[type]);
  return std::clamp(value, AllowedMin[type], AllowedMax[type]);
}

char SystemCharacter(int system, bool single) {
  if (single) return ' ';
  // Systems 0 to 8 become '1' to '9', and system 9 becomes 'a'.
  return system < 9 ? char('1' + system) : char('a' + (system - 9));
}

int SystemOfCharacter(char c) {
  if (c >= '1' && c <= '9') return c - '1';
  if (c >= 'a' && c < 'a' + (kMaxSystems - 9)) return 9 + (c - 'a');
  return -1;
}

std::string EquivalentLabel(const QParameter& p) {
  char bytes[5] = {};
  // An equivalent record keeps a label in the bytes of its float, so this value must not be used
  // as a number. Four characters leave no room for a terminator, hence strnlen.
  std::memcpy(bytes, &p.value, 4);
  return std::string(bytes, strnlen(bytes, 4));
}

void SetEquivalentLabel(QParameter& p, const std::string& label) {
  char bytes[4] = {};
  // Longer labels are cut to four bytes and shorter ones padded with zeros, which mark the end for
  // EquivalentLabel.
  std::memcpy(bytes, label.data(), std::min<size_t>(label.size(), 4));
  std::memcpy(&p.value, bytes, 4);
}

void MakeLabelFor(QParameter& record, uint32_t labelReference) {
  const int subject = labelReference & 0xFF, partner = (labelReference >> 8) & 0xFF;
  const int system = (labelReference >> 16) & 0xFF;
  const char N = SystemCharacter(system, labelReference & kSingleSystemBit);
  const char S = char('A' + subject);
  const char P = char('A' + partner);
  char* l = record.label;
  std::memset(l, 0, sizeof record.label);
  switch (record.type) {
    case kQPopulation: l[0] = N, l[1] = 'p', l[2] = 'o', l[3] = 'p'; break;
    case kQWidth: l[0] = N, l[1] = 'W', l[2] = ' ', l[3] = S; break;
    case kQShift: l[0] = N, l[1] = S, l[2] = ' ', l[3] = ' '; break;
    // The partner's case tells the two directions of a pair apart: subject 0 with partner 1 gives
    // "JAB", the reverse "JBa", each after the system character.
    case kQCoupling: l[0] = N, l[1] = 'J', l[2] = S, l[3] = subject < partner ? P : char('a' + partner); break;
    case kQDipolar: l[0] = N, l[1] = 'D', l[2] = S, l[3] = P; break;
    case kQXCoupling: l[0] = N, l[1] = 'J', l[2] = S, l[3] = 'X'; break;
    // A rate is named by its two systems and ignores the subject: systems 0 and 1 give "k12" with
    // a zero fourth byte.
    case kQRate: l[0] = 'k', l[1] = SystemCharacter(system, false), l[2] = SystemCharacter(partner, false); break;
    default:
      if (record.type >= 0 && record.type < 7) std::memcpy(l, kGeneralLabels[record.type], 4);
  }
}

namespace {

void AddReferences(QParameter& record, uint32_t firstReference, int count, int partners) {
  const int subject = firstReference & 0xFF, partner = (firstReference >> 8) & 0xFF;
  const uint8_t system = (firstReference & kSingleSystemBit) ? 0 : uint8_t((firstReference >> 16) & 0xFF);
  bool first = true;
  for (int i = 0; i < count; ++i)
    for (int j = 0; j < partners; ++j) {
      // Subject 2 and partner 4 with counts 2 and 2 give (2,4), (2,5), (3,4), (3,5); just the
      // first of each call is marked 1.
      record.references.push_back({uint8_t(subject + i), uint8_t(partner + j), system, uint8_t(first ? 1 : 0)});
      first = false;
    }
}

}  // namespace

void Add_Q_parameter(QParameter& record, int type, uint32_t labelReference, uint32_t firstReference, int count,
                     int partners, float value) {
  record.type = int8_t(type);
  record.value = ClampToAllowed(type, value);
  record.flags = kQNewRecord;
  record.references.clear();
  // MakeLabelFor switches on record.type, so the type has to be set before this.
  MakeLabelFor(record, labelReference);
  AddReferences(record, firstReference, count, partners);
}

void AddAlias(QTable& table, const char label[4], uint32_t firstReference, int count, int partners) {
  char wanted[4];
  std::memcpy(wanted, label, 4);
  // A label without a system character gets one when the population record shows that systems are
  // numbered; otherwise the comparison below could not match.
  if (wanted[0] == ' ') {
    auto population = std::find_if(table.begin(), table.end(), [](const QParameter& p) {
      return p.type == kQPopulation;
    });
    if (population != table.end() && population->label[0] != ' ')
      wanted[0] = SystemCharacter((firstReference >> 16) & 0xFF, false);
  }
  const size_t end = EndOfTable(table);
  for (size_t i = 0; i < end; ++i) {
    // All four bytes count, spaces and zeros included. Without a match the table stays unchanged.
    if (std::memcmp(table[i].label, wanted, 4) == 0) {
      AddReferences(table[i], firstReference, count, partners);
      return;
    }
  }
}

size_t GeneralParameters(QTable& table, size_t at) {
  // Grows the table if needed but never shortens it; the seven rows from at are overwritten.
  if (table.size() < at + 7) table.resize(at + 7);
  static constexpr float kValues[7] = {0, 0.5f, 50, 0.5f, 60, 100, 1};
  static constexpr uint8_t kFlags[7] = {0x0C, 0x02, 0x08, 0x08, 0, 0x0E, 0};
  for (int t = 0; t < 7; ++t) {
    QParameter& p = table[at + t];
    p = QParameter{};
    p.type = int8_t(t);
    p.flags = kFlags[t];
    p.value = kValues[t];
    std::memcpy(p.label, kGeneralLabels[t], 4);
  }
  table[at].value = ClampToAllowed(kQFrequency, global ? global->carrierFrequency : 400.0f);
  return at + 7;
}

// Swapping with an empty table also gives up the capacity, which clear() would keep.
void DisposeParameters(QTable& table) { QTable{}.swap(table); }

size_t EndOfTable(const QTable& table) {
  // Rows from the first kQEnd record on do not count, even if the vector is longer.
  for (size_t i = 0; i < table.size(); ++i)
    if (table[i].type == kQEnd) return i;
  return table.size();
}
