/*
 * Turns a parameter text into a VarianParameters by walking it in pairs of lines: a line that
 * starts with a known name, and the line after it, which holds the value. A table ties each name
 * to a kind and a member pointer, and ReadValue uses the kind to choose how to parse and where to
 * store. ReadProcpar loads the file and passes its text to ParseProcpar, which works on memory
 * alone. A value that cannot be parsed leaves its member as it was.
 */
#include "import/procpar.h"

#include <climits>
#include <cmath>

#include "platform/atomicfile.h"
#include "platform/numtext.h"

namespace {

// The limit counts from the start of the line, so the leading count of values uses up part of it.
constexpr size_t kValueWidth = 64;     // characters of a value line that are looked at
constexpr size_t kTextWidth = 32;      // characters of a text value after its opening quote
constexpr uint64_t kLargestProcpar = uint64_t(64) << 20;  // bytes

enum class Kind { Integer, Text, Number };

// One of the three member pointers is set, the one that matches kind; the other two are null and
// must not be followed.
struct Entry {
  const char* name;
  Kind kind;
  int32_t VarianParameters::*integer;
  std::string VarianParameters::*text;
  double VarianParameters::*number;
};

// These three builders keep kind and pointer in step, so a table row cannot pair a kind with the
// wrong member type.
constexpr Entry I(const char* n, int32_t VarianParameters::*m) { return {n, Kind::Integer, m, nullptr, nullptr}; }
constexpr Entry T(const char* n, std::string VarianParameters::*m) { return {n, Kind::Text, nullptr, m, nullptr}; }
constexpr Entry N(const char* n, double VarianParameters::*m) { return {n, Kind::Number, nullptr, nullptr, m}; }

// In the order they are matched against each line.
constexpr Entry kEntries[] = {
    I("arraydim", &VarianParameters::arraydim), I("phase", &VarianParameters::phase),
    I("celem", &VarianParameters::celem),       I("lsfid", &VarianParameters::lsfid),
    I("ni", &VarianParameters::ni),             I("ni2", &VarianParameters::ni2),
    T("array", &VarianParameters::array),       T("axis", &VarianParameters::axis),
    T("f1coef", &VarianParameters::f1coef),     T("tn", &VarianParameters::tn),
    T("dn", &VarianParameters::dn),             T("dn2", &VarianParameters::dn2),
    T("solvent", &VarianParameters::solvent),   T("seqfil", &VarianParameters::seqfil),
    N("sfrq", &VarianParameters::sfrq),         N("dfrq", &VarianParameters::dfrq),
    N("dfrq2", &VarianParameters::dfrq2),       N("sw", &VarianParameters::sw),
    N("sw1", &VarianParameters::sw1),           N("lp", &VarianParameters::lp),
    N("rp", &VarianParameters::rp),             N("sw2", &VarianParameters::sw2),
    N("rfl", &VarianParameters::rfl),           N("rfl1", &VarianParameters::rfl1),
    N("rfl2", &VarianParameters::rfl2),         N("rfp", &VarianParameters::rfp),
    N("rfp1", &VarianParameters::rfp1),         N("rfp2", &VarianParameters::rfp2),
    N("temp", &VarianParameters::temp),
};

bool StartsWithName(std::string_view line, std::string_view name) {
  // The space after the name keeps "sw" from matching a line for "sw1", so the table's order does
  // not affect the result. The size test comes first because it makes the index valid.
  return line.size() > name.size() && line.compare(0, name.size(), name) == 0 && line[name.size()] == ' ';
}

// The count of values at the start of a value line; the rest of the line after it.
bool SkipCount(std::string_view& value) {
  int64_t count = 0;
  size_t used = ParseIntegerPrefix(value, count);
  if (used == 0) return false;
  // For "1 399.87" this takes off the "1" and leaves " 399.87" for the caller to parse.
  value.remove_prefix(used);
  return true;
}

void ReadValue(const Entry& e, std::string_view value, VarianParameters& p) {
  if (!SkipCount(value)) return;
  switch (e.kind) {
    case Kind::Integer: {
      int64_t v = 0;
      // The range is checked on the 64-bit value before narrowing, so a number too large for the
      // member is dropped rather than wrapped.
      if (ParseIntegerPrefix(value, v) > 0 && v >= INT32_MIN && v <= INT32_MAX) p.*e.integer = static_cast<int32_t>(v);
      break;
    }
    case Kind::Number: {
      double v = 0;
      if (ParseDoublePrefix(value, v) > 0) p.*e.number = v;
      break;
    }
    case Kind::Text: {
      size_t i = 0;
      while (i < value.size() && (value[i] == ' ' || value[i] == '\t')) ++i;
      if (i >= value.size() || value[i] != '"') return;
      p.*e.text = std::string(value.substr(i + 1, kTextWidth));
      break;
    }
  }
}

}  // namespace

VarianParameters ParseProcpar(std::string_view text) {
  VarianParameters p;
  // Each call takes one line off the front of text, drops a trailing carriage return, and also
  // yields a last line that has no newline.
  auto nextLine = [&text](std::string_view& line) {
    if (text.empty()) return false;
    size_t eol = text.find('\n');
    line = text.substr(0, eol);
    text.remove_prefix(eol == std::string_view::npos ? text.size() : eol + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    return true;
  };
  std::string_view line;
  while (nextLine(line)) {
    for (const Entry& e : kEntries) {
      if (!StartsWithName(line, e.name)) continue;
      std::string_view value;
      // Taking the value line here keeps it from being matched as a name. Further lines of a
      // longer array are not read as values, and a name that occurs again overwrites the earlier
      // value.
      if (nextLine(value)) ReadValue(e, value.substr(0, kValueWidth), p);
      break;
    }
  }
  return p;
}

std::optional<VarianParameters> ReadProcpar(const std::string& path) {
  std::string text;
  // A failed read gives nullopt, whereas a text without any known name still gives a result with
  // its initial values.
  if (!ReadWholeFile(path, text, kLargestProcpar)) return std::nullopt;
  return ParseProcpar(text);
}

// Without a quote, find returns npos and the whole text comes back.
std::string UpToQuote(const std::string& text) { return text.substr(0, text.find('"')); }
