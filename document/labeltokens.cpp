/*
 * Turns a copied label into a short text token and finds the label again from that token.
 * LabelToken files the label in a table under a serial number, and FindCopiedLabel searches the
 * same table. Both build the text from the shared prefix, so the writing and the parsing of a
 * token must change together.
 */
#include "document/labeltokens.h"

#include <deque>
#include <random>
#include <string>

#include "document/note.h"

namespace {

constexpr size_t kKeptLabels = 256;  // the oldest copies are forgotten beyond this

struct LabelTable {
  std::string key;  // random, 32 hex digits, per process
  uint64_t next = 1;
  std::deque<std::pair<uint64_t, CopiedLabel>> labels;
};

LabelTable& Table() {
  static LabelTable table = [] {
    LabelTable t;
    std::random_device device;
    static const char hex[] = "0123456789abcdef";
    for (int i = 0; i < 8; ++i) {
      uint32_t r = device();
      // Each draw gives four bytes, low byte first, each written as two hex digits: 8 x 4 x 2 = 32
      // digits.
      for (int j = 0; j < 4; ++j, r >>= 8) {
        t.key += hex[(r >> 4) & 0xF];
        t.key += hex[r & 0xF];
      }
    }
    return t;
  }();
  return table;
}

std::string Prefix() { return "vosk-label:" + Table().key + ":"; }

}  // namespace

Bytes LabelToken(const Note& note) {
  LabelTable& t = Table();
  const uint64_t serial = t.next++;
  t.labels.emplace_back(serial, CopiedLabel{LabelToProperty(note), note.flags & kNote1D});
  while (t.labels.size() > kKeptLabels) t.labels.pop_front();
  const std::string token = Prefix() + std::to_string(serial);
  return Bytes(token.begin(), token.end());
}

std::optional<CopiedLabel> FindCopiedLabel(const Bytes& token) {
  const std::string text(token.begin(), token.end());
  const std::string prefix = Prefix();
  if (!text.starts_with(prefix)) return std::nullopt;
  const std::string digits = text.substr(prefix.size());
  // At most 19 digits stay below 10^19, within 64 bits, so std::stoull cannot throw; it would also
  // accept a sign or leading spaces, which the digit test refuses.
  if (digits.empty() || digits.size() > 19 || digits.find_first_not_of("0123456789") != std::string::npos)
    return std::nullopt;
  const uint64_t serial = std::stoull(digits);
  for (const auto& [s, label] : Table().labels)
    if (s == serial) return label;
  return std::nullopt;
}
